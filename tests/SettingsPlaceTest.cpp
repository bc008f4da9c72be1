#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/TempDir.h"

namespace {

// Runs Program from the working directory Directory and returns what it printed.
std::string RunIn(const std::filesystem::path& Directory, const std::filesystem::path& Program) {
    const std::string Command = "cd '" + Directory.string() + "' && '" + Program.string() + "'";
    FILE* Output = popen(Command.c_str(), "r");
    if (Output == nullptr) {
        ADD_FAILURE() << "cannot run " << Command;
        return {};
    }
    std::string Text;
    std::array<char, 4096> Buffer;
    for (std::size_t Count; (Count = std::fread(Buffer.data(), 1, Buffer.size(), Output)) > 0;) {
        Text.append(Buffer.data(), Count);
    }
    EXPECT_EQ(pclose(Output), 0) << Command;
    return Text;
}

// The settings file is the one named pimzel.ini beside the executable, whatever the executable is
// called and wherever it is started from.
TEST(SettingsPlace, IsBesideTheExecutable) {
    const TTempDir Installed;
    const TTempDir Working;
    const std::filesystem::path Program = Installed.Path() / "renamed";
    std::filesystem::copy_file(SETTINGS_PROBE, Program);
    std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
    Working.Write("pimzel.ini", "[Sound]\nleft=working\nright=working\nmiddle=working\n");
    Installed.Write("renamed.ini", "[Sound]\nleft=renamed\nright=renamed\nmiddle=renamed\n");

    EXPECT_EQ(RunIn(Working.Path(), Program), "c:\\windows\\media\\chimes.wav\n"
                                              "c:\\windows\\media\\tada.wav\n"
                                              "c:\\windows\\media\\ding.wav\n");

    Installed.Write("pimzel.ini", "[Sound]\nleft=beside.wav\nmiddle=\n");
    EXPECT_EQ(RunIn(Working.Path(), Program), "beside.wav\nc:\\windows\\media\\tada.wav\n\n");
}

} // namespace
