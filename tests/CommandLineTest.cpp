/*
 * Checks the answer to a command line: whether the program runs, the text and the exit status. No
 * arguments means run, a lone --version or --help gives its text and success, and the other cases
 * give an error and status 2.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Arguments holds only what follows the program's name, so an empty list is a plain start.
TCommandLineAnswer Answer(std::vector<const char*> Arguments) {
    return AnswerCommandLine(Arguments);
}

TEST(CommandLine, NoArgumentsRunsTheProgram) {
    const TCommandLineAnswer Result = Answer({});
    EXPECT_TRUE(Result.Run);
    EXPECT_EQ(Result.Text, "");
}

TEST(CommandLine, VersionAndHelpAnswerOnStdoutAndExitZero) {
    const TCommandLineAnswer Version = Answer({"--version"});
    EXPECT_FALSE(Version.Run);
    EXPECT_EQ(Version.ExitStatus, EXIT_SUCCESS);
    // The three pieces join at compile time, so PIMZEL_VERSION must be a string literal.
    EXPECT_EQ(Version.Text, "pimzel " PIMZEL_VERSION "\n");

    const TCommandLineAnswer Help = Answer({"--help"});
    EXPECT_FALSE(Help.Run);
    EXPECT_EQ(Help.ExitStatus, EXIT_SUCCESS);
    EXPECT_TRUE(Help.Text.starts_with("usage: pimzel [--help | --version]\n")) << Help.Text;
    EXPECT_NE(Help.Text.find("Alt+F4"), std::string::npos) << Help.Text;
}

// Each mistake is one line naming the argument at fault, with the usage, and exit status 2.
TEST(CommandLine, AnythingElseIsAOneLineUsageError) {
    const struct {
        std::vector<const char*> Arguments;
        // The message without its usage part, which the check below appends. Options match
        // exactly, so --Help and --version=1 are unknown; after a valid option the next argument
        // is at fault, so "--version x y" names x alone.
        const char* Expected;
    } Cases[] = {
        {{"-h"}, "pimzel: unknown argument '-h'"},
        {{"--Help"}, "pimzel: unknown argument '--Help'"},
        {{"--version=1"}, "pimzel: unknown argument '--version=1'"},
        {{""}, "pimzel: unknown argument ''"},
        {{"pimzel.ini"}, "pimzel: unknown argument 'pimzel.ini'"},
        {{"--help", "--version"}, "pimzel: unexpected argument '--version'"},
        {{"--version", "x", "y"}, "pimzel: unexpected argument 'x'"},
    };
    for (const auto& Case : Cases) {
        const TCommandLineAnswer Result = Answer(Case.Arguments);
        EXPECT_FALSE(Result.Run) << Case.Expected;
        EXPECT_EQ(Result.ExitStatus, 2) << Case.Expected;
        EXPECT_EQ(Result.Text,
                  std::string(Case.Expected) + " (usage: pimzel [--help | --version])\n");
    }
}

} // namespace
