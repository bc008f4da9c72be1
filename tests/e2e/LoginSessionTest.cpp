// The login sessions "Pimzel" as a display manager runs them: the command of the session's
// desktop file, run by a shell script that execs it (as Debian's Xsession does), with the
// command found on the PATH. The X session's is Pimzel alone on an X server with nothing else on
// it; the Wayland session's is cage with Pimzel as its one application. Either session ends when
// Pimzel does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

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
        // Cage runs its application as an unprivileged user, who must reach these too.
        fs::permissions(FFolder.Path(), ReadableByAll);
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
        fs::permissions(Script, ReadableByAll);
        return Script.string();
    }

private:
    static constexpr fs::perms ReadableByAll = fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec;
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

// Cage covers the output with Pimzel, and Alt+F4 ends Pimzel and with it cage, and so the session,
// each with status 0: back to the login screen.
TEST(WaylandLoginSession, CageRunsPimzelAloneAndAltF4EndsBothWithStatusZero) {
    const std::string Exec = EntryValue(WAYLAND_SESSION_FILE, "Exec");
    constexpr std::string_view Kiosk = "cage -- ";
    ASSERT_TRUE(Exec.starts_with(Kiosk)) << WAYLAND_SESSION_FILE << ": Exec=" << Exec;
    EXPECT_EQ(EntryValue(WAYLAND_SESSION_FILE, "TryExec"), "cage");
    const TInstalledCommand Command;

    // The session's cage is the harness's, which runs the rest of the command line as its
    // application.
    TSession Server(WaylandSessionOf(TCompositor::Cage));
    if (!Server.StartFailure().empty()) {
        GTEST_SKIP() << Server.StartFailure();
    }
    TPimzel Pimzel(Server, {{"PATH", Command.Path()}},
                   Command.SessionScript(Exec.substr(Kiosk.size())));
    ASSERT_EQ(Pimzel.WaitUntilShown(), "") << Pimzel.Log();
    EXPECT_TRUE(WaitFor([&] { return Pimzel.Covers(); }));

    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0) << Pimzel.Log();
    EXPECT_EQ(Server.Compositor().WaitForExit(10s), 0) << Server.Compositor().Log();
}

} // namespace
