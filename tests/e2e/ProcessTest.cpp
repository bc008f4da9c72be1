// How the program copes with the process it was started in: closed standard descriptors, a
// stderr nobody reads, and signals.
// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "XSession.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A shell script in Folder that runs Command, for starts that only a shell can arrange.
std::string Script(const TTempDir& Folder, const std::string& Command) {
    const fs::path File = Folder.Write("start.sh", "#!/bin/sh\n" + Command + "\n");
    fs::permissions(File, fs::perms::owner_all);
    return File.string();
}

std::string Quoted(const std::string& Path) {
    return "'" + Path + "'";
}

std::string MappedFiles(pid_t Pid) {
    std::ifstream Maps("/proc/" + std::to_string(Pid) + "/maps");
    std::stringstream Text;
    Text << Maps.rdbuf();
    return Text.str();
}

// Whether Pid had (almost) no time on a processor over the next second.
bool IdleForASecond(pid_t Pid) {
    const double Before = ReadProcessStats(Pid).RunSeconds;
    std::this_thread::sleep_for(1s);
    return ReadProcessStats(Pid).RunSeconds - Before < 0.1;
}

TEST(StandardFiles, ClosedOnesAreOpenedOntoDevNullAndTheProgramSleeps) {
    const TTempDir Scripts;
    TXServer Server;
    Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    // The dynamic loader writes to stderr on every module it loads.
    TPimzel Pimzel(Server, {{"LD_DEBUG", "files"}},
                   Script(Scripts, "exec " + Quoted(PimzelExecutable()) + " <&- >&- 2>&-"));
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    const pid_t Pid = Pimzel.Process().Pid();
    for (int Fd = 0; Fd <= 2; ++Fd) {
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(Pid) + "/fd/" + std::to_string(Fd)),
                  "/dev/null")
            << "descriptor " << Fd;
    }
    // The sound module is loaded once the window is on the screen.
    ASSERT_TRUE(WaitFor(
        [&] { return MappedFiles(Pid).find("pimzel-sound.so") != std::string::npos; }, 10s));
    EXPECT_TRUE(WaitFor([&] { return IdleForASecond(Pid); }, 30s)) << "it keeps working";

    Server.Key("F4", {"Alt_L"});
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 0);
}

TEST(StandardFiles, AStderrNobodyReadsLeavesTheLostDisplaysExitStatus) {
    TXServer Server;
    Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    std::array<int, 2> Ends{};
    ASSERT_EQ(pipe(Ends.data()), 0);
    close(Ends[0]);
    const TTempDir Scripts;
    const std::string WriteEnd = std::to_string(Ends[1]);
    TPimzel Pimzel(Server, {},
                   Script(Scripts, "exec " + Quoted(PimzelExecutable()) + " 2>&" + WriteEnd + " " +
                                       WriteEnd + ">&-"));
    close(Ends[1]);
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    // For the program, the same as the server going away: its connection is closed.
    XKillClient(Server.Connection(), *Pimzel.Handle());
    XSync(Server.Connection(), False);
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 1) << "-1: it was killed by SIGPIPE";
}

TEST(Signals, HangUpEndsItUnlessItWasStartedIgnoringIt) {
    const TTempDir Scripts;
    TXServer Server;
    Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    {
        TPimzel Pimzel(Server);
        ASSERT_EQ(Pimzel.WaitUntilShown(), "");
        kill(Pimzel.Process().Pid(), SIGHUP);
        EXPECT_EQ(Pimzel.Process().WaitForExit(5s), 0);
        ASSERT_TRUE(WaitFor([&] { return !Pimzel.Handle().has_value(); }));
    }
    // As nohup starts it.
    TPimzel Pimzel(Server, {}, Script(Scripts, "trap '' HUP\nexec " + Quoted(PimzelExecutable())));
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");
    kill(Pimzel.Process().Pid(), SIGHUP);
    EXPECT_FALSE(Pimzel.Process().WaitForExit(1s).has_value());
    EXPECT_TRUE(Pimzel.Process().Terminate());
    EXPECT_EQ(Pimzel.Process().WaitForExit(), 0);
}

} // namespace
