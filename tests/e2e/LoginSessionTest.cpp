// The X login session "Pimzel" as a display manager runs it: the command of the session's
// desktop file, run by a shell script that execs it (as Debian's Xsession does), with the
// command found on the PATH, on an X server with nothing else on it. The session is that one
// process, so it ends when Pimzel does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Session.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The value of Key in the [Desktop Entry] group of the desktop file at Path; empty if none.
std::string EntryValue(const fs::path& Path, const std::string& Key) {
    std::ifstream File(Path);
    bool InEntry = false;
    for (std::string Line; std::getline(File, Line);) {
        if (Line.starts_with('[')) {
            InEntry = Line == "[Desktop Entry]";
        } else if (InEntry && Line.starts_with(Key + "=")) {
            return Line.substr(Key.size() + 1);
        }
    }
    return "";
}

// The build's program installed as the package lays it out, for a login's PATH: bin/pimzel a
// symlink to the real executable, beside which its modules lie.
class TInstalledCommand {
public:
    TInstalledCommand() {
        fs::create_directory(FFolder.Path() / "bin");
        fs::create_symlink(PimzelExecutable(), FFolder.Path() / "bin" / "pimzel");
    }
    std::string Path() const {
        const char* Inherited = std::getenv("PATH");
        return (FFolder.Path() / "bin").string() + ":" + (Inherited ? Inherited : "/usr/bin:/bin");
    }
    // A session script that execs Command, as the display manager's session script does.
    std::string SessionScript(const std::string& Command) const {
        const fs::path Script = FFolder.Write("Xsession", "#!/bin/sh\nexec " + Command + "\n");
        fs::permissions(Script, fs::perms::owner_all);
        return Script.string();
    }

private:
    TTempDir FFolder;
};

TEST(XLoginSession, CoversTheBareServerAndAltF4WithNoBoxEndsItWithStatusZero) {
    const std::string Exec = EntryValue(XSESSION_FILE, "Exec");
    const std::string TryExec = EntryValue(XSESSION_FILE, "TryExec");
    ASSERT_FALSE(Exec.empty()) << XSESSION_FILE << " has no Exec line";
    const TInstalledCommand Command;
    // The display manager offers the session only where TryExec is found on its PATH.
    ASSERT_EQ(
        system(("PATH='" + Command.Path() + "' command -v '" + TryExec + "' >/dev/null").c_str()),
        0)
        << "TryExec=" << TryExec << " is not found on the PATH";

    TSession Server;
    // Away from the corners and edges that tell the screen is covered.
    Server.MoveTo(Server.Width() / 2, Server.Height() / 2);
    TPimzel Pimzel(Server, {{"PATH", Command.Path()}}, Command.SessionScript(Exec));
    ASSERT_EQ(Pimzel.WaitUntilShown(), "") << Pimzel.Log();
    EXPECT_TRUE(WaitFor([&] { return Pimzel.Covers(); }));
    EXPECT_TRUE(Pimzel.HasKeyboard());
    // The session's one process is Pimzel itself, which the shell became.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(Pimzel.Process().Pid()) + "/exe"),
              fs::canonical(PimzelExecutable()));

    // With the box open, Alt+F4 closes the box alone: the session goes on.
    Server.Key("Escape");
    ASSERT_TRUE(WaitFor([&] { return Server.FindWindow("Pimzel V0.01 Beta").has_value(); }));
    Server.Key("F4", {"Alt_L"});
    ASSERT_TRUE(WaitFor([&] { return !Server.FindWindow("Pimzel V0.01 Beta").has_value(); }));
    EXPECT_FALSE(Pimzel.Process().WaitForExit(1s).has_value()) << "the session ended with the box";

    // With no box, Alt+F4 ends Pimzel, and with it the session, as a session ends well.
    ASSERT_TRUE(WaitFor([&] { return Pimzel.HasKeyboard(); }));
    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0) << Pimzel.Log();
}

} // namespace
