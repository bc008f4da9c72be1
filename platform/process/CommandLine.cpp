/*
 * Settles the command line before the program starts. AnswerCommandLine only decides, returning
 * whether to run, the status and the text; HandleCommandLine prints that answer and exits, or
 * returns so that startup can go on.
 */
#include "platform/process/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view Usage = "usage: pimzel [--help | --version]";
constexpr int UsageErrorStatus = 2;

// Puts the offending argument and the usage on one line, as in: pimzel: unknown argument '-x'
// (usage: pimzel [--help | --version]).
TCommandLineAnswer UsageError(std::string_view Problem, std::string_view Argument) {
    std::string Text = "pimzel: ";
    Text.append(Problem).append(" '").append(Argument).append("' (").append(Usage).append(")\n");
    return {false, UsageErrorStatus, std::move(Text)};
}

} // namespace

TCommandLineAnswer AnswerCommandLine(std::span<const char* const> Arguments) {
    if (Arguments.empty()) {
        return {true, EXIT_SUCCESS, {}};
    }
    const std::string_view Option = Arguments[0];
    std::string Text;
    if (Option == "--version") {
        // Joined by the compiler, so PIMZEL_VERSION must be defined as a string literal.
        Text = "pimzel " PIMZEL_VERSION "\n";
    } else if (Option == "--help") {
        // The places in the order the settings are looked for (platform/settings/SettingsPlace.h).
        Text.append(Usage).append(
            "\nPaints circles where the mouse moves and plays a sound for each mouse button;\n"
            "Alt+F4 ends it. The sounds are named in the first pimzel.ini of these that\n"
            "can be read:\n"
            "  the folder the program file lies in (/usr/lib/pimzel/ for the package)\n"
            "  ~/.config/pimzel/ ($XDG_CONFIG_HOME/pimzel/ where that is set)\n"
            "  /etc/xdg/pimzel/ (pimzel/ in each of $XDG_CONFIG_DIRS where that is set)\n"
            "See pimzel(6).\n");
    } else {
        return UsageError("unknown argument", Option);
    }
    // Checked after the first argument, so an unknown first one is the one reported. "--version
    // extra" gives an error here and the version text is dropped.
    if (Arguments.size() > 1) {
        return UsageError("unexpected argument", Arguments[1]);
    }
    return {false, EXIT_SUCCESS, std::move(Text)};
}

void HandleCommandLine(int ArgumentCount, char* Arguments[]) {
    // An empty argument vector, which a parent may pass, holds no name to skip.
    const std::size_t Count = ArgumentCount > 1 ? static_cast<std::size_t>(ArgumentCount - 1) : 0;
    // Skips the program's name only when something follows it; otherwise the span is empty and its
    // pointer is not moved.
    const TCommandLineAnswer Answer = AnswerCommandLine({Arguments + (Count > 0 ? 1 : 0), Count});
    if (Answer.Run) {
        return;
    }
    std::FILE* Stream = Answer.ExitStatus == EXIT_SUCCESS ? stdout : stderr;
    std::fputs(Answer.Text.c_str(), Stream);
    // Output may still sit in the buffer, so it is flushed first: if that fails, as on a full
    // disk, even --help ends with a failure status.
    std::exit(std::fflush(Stream) == 0 ? Answer.ExitStatus : EXIT_FAILURE);
}
