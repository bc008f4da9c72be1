// How the program copes with the process it was started in: closed standard descriptors, a
// stderr nobody reads, signals, an executable whose path the system cannot tell, and modules
// beside it that someone else could have put there.
// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "Session.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* BoxCaption = "Pimzel V0.01 Beta";
constexpr const char* HintOnStderr =
    "Pimzel V0.01 Beta: Sie können das Programm nur mit Alt-F4 beenden";

// A shell script in Folder that runs Command, for starts that only a shell can arrange.
std::string Script(const TTempDir& Folder, const std::string& Command) {
    const fs::path File = Folder.Write("start.sh", "#!/bin/sh\n" + Command + "\n");
    fs::permissions(File, fs::perms::owner_all);
    return File.string();
}

std::string Quoted(const std::string& Path) {
    return "'" + Path + "'";
}

// Whether Pid had (almost) no time on a processor over the next second.
bool IdleForASecond(pid_t Pid) {
    const double Before = ReadProcessStats(Pid).RunSeconds;
    std::this_thread::sleep_for(1s);
    return ReadProcessStats(Pid).RunSeconds - Before < 0.1;
}

TEST(StandardFiles, ClosedOnesAreOpenedOntoDevNullAndTheProgramSleeps) {
    const TTempDir Scripts;
    TSession Server;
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
    TSession Server;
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
    TSession Server;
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

// The message box's module is the one whose loading shows at once: with it, Escape opens the
// box; without it, the box's text goes to stderr. A folder that fails the rule fails it for the
// X11 backend's module too, and without a backend the program does not start.
enum class TModuleOutcome { Loaded, Refused, NotStarted };

struct TModuleCase {
    const char* Name;
    // Changes the folder holding the program and its modules.
    std::function<void(const fs::path& Folder)> Prepare;
    TModuleOutcome Outcome;
    bool NeedsRoot = false;
};

std::string ModuleCaseName(const testing::TestParamInfo<TModuleCase>& Info) {
    return Info.param.Name;
}

void PrintTo(const TModuleCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

constexpr uid_t Nobody = 65534;

class Modules : public testing::TestWithParam<TModuleCase> {};

TEST_P(Modules, AreLoadedOnlyWhereNoOtherUserCouldHavePutThem) {
    if (GetParam().NeedsRoot && geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    const TTempDir Folder;
    const std::string Program = CopyPimzelTo(Folder.Path());
    GetParam().Prepare(Folder.Path());
    TSession Server;
    Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    TPimzel Pimzel(Server, {}, Program);
    if (GetParam().Outcome == TModuleOutcome::NotStarted) {
        EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 1);
        EXPECT_EQ(Pimzel.Log(), "pimzel: cannot load the X11 backend: " +
                                    (fs::path(Program).parent_path() / "pimzel-x11.so").string() +
                                    " is missing, or it or its folder could have been changed by "
                                    "another user\n");
        return;
    }
    ASSERT_EQ(Pimzel.WaitUntilShown(), "");

    Server.Key("Escape");
    if (GetParam().Outcome == TModuleOutcome::Loaded) {
        EXPECT_TRUE(WaitFor([&] { return Server.FindWindow(BoxCaption).has_value(); }));
    } else {
        EXPECT_TRUE(WaitFor([&] { return Pimzel.Log().find(HintOnStderr) != std::string::npos; }))
            << Pimzel.Log();
        EXPECT_FALSE(Server.FindWindow(BoxCaption).has_value());
    }
    EXPECT_TRUE(Pimzel.Process().Terminate());
}

const fs::path BoxModule = "pimzel-text.so";

// Moves the box's module into Folder/Inner, made with Mode, and leaves a link to it in its place.
void LinkBoxModuleInto(const fs::path& Folder, const char* Inner, mode_t Mode) {
    fs::create_directory(Folder / Inner);
    ASSERT_EQ(chmod((Folder / Inner).c_str(), Mode), 0);
    fs::rename(Folder / BoxModule, Folder / Inner / BoxModule);
    fs::create_symlink(fs::path(Inner) / BoxModule, Folder / BoxModule);
}

using enum TModuleOutcome;

INSTANTIATE_TEST_SUITE_P(
    Beside, Modules,
    testing::Values(
        TModuleCase{"OfTheUserAndWritableOnlyByThem", [](const fs::path&) {}, Loaded},
        TModuleCase{"InAGroupWritableFolder",
                    [](const fs::path& F) {
                        fs::permissions(F, fs::perms::group_all, fs::perm_options::add);
                    },
                    NotStarted},
        TModuleCase{"InAWorldWritableFolder", [](const fs::path& F) { chmod(F.c_str(), 01777); },
                    NotStarted},
        TModuleCase{"InAFolderOfAnotherUser",
                    [](const fs::path& F) { ASSERT_EQ(chown(F.c_str(), Nobody, Nobody), 0); },
                    NotStarted, true},
        TModuleCase{"WritableByOthers",
                    [](const fs::path& F) {
                        fs::permissions(F / BoxModule, fs::perms::others_write,
                                        fs::perm_options::add);
                    },
                    Refused},
        TModuleCase{
            "OfAnotherUser",
            [](const fs::path& F) { ASSERT_EQ(chown((F / BoxModule).c_str(), Nobody, Nobody), 0); },
            Refused, true},
        // What is loaded is what a link points at, so its folder is what must pass.
        TModuleCase{"LinkedIntoAFolderOfTheUser",
                    [](const fs::path& F) { LinkBoxModuleInto(F, "safe", 0755); }, Loaded},
        TModuleCase{"LinkedIntoAWorldWritableFolder",
                    [](const fs::path& F) { LinkBoxModuleInto(F, "open", 01777); }, Refused},
        TModuleCase{"LinkedToNothing",
                    [](const fs::path& F) {
                        fs::remove(F / BoxModule);
                        fs::create_symlink("gone.so", F / BoxModule);
                    },
                    Refused}),
    ModuleCaseName);

// A folder below Parent so deep that its path is longer than the system tells (PATH_MAX), made
// and removed through descriptors, for no call takes its whole path.
class TDeepFolder {
public:
    explicit TDeepFolder(const fs::path& Parent) {
        FLevels.push_back(open(Parent.c_str(), O_RDONLY | O_DIRECTORY));
        for (std::size_t Length = Parent.string().size(); Length <= PATH_MAX;
             Length += 1 + LevelName.size()) {
            mkdirat(FLevels.back(), LevelName.c_str(), 0700);
            FLevels.push_back(openat(FLevels.back(), LevelName.c_str(), O_RDONLY | O_DIRECTORY));
        }
    }
    ~TDeepFolder() {
        unlinkat(Fd(), "pimzel", 0);
        for (std::size_t Level = FLevels.size() - 1; Level > 0; --Level) {
            close(FLevels[Level]);
            unlinkat(FLevels[Level - 1], LevelName.c_str(), AT_REMOVEDIR);
        }
        close(FLevels.front());
    }
    TDeepFolder(const TDeepFolder&) = delete;
    TDeepFolder& operator=(const TDeepFolder&) = delete;

    // The deepest folder, open without O_CLOEXEC: a child reaches it as /proc/self/fd/<Fd()>.
    int Fd() const { return FLevels.back(); }

    void CopyIn(const fs::path& Program) const {
        std::ifstream Source(Program, std::ios::binary);
        const std::string Bytes{std::istreambuf_iterator<char>(Source), {}};
        const int Copy = openat(Fd(), "pimzel", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
        ASSERT_EQ(write(Copy, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
        close(Copy);
    }

private:
    const std::string LevelName = std::string(250, 'd');
    std::vector<int> FLevels;
};

// Its backend is a module too: without the folder the program finds none, and says so rather than
// look for one anywhere else.
TEST(ExecutablePath, OneTooLongToTellLoadsNothingFromTheWorkingFolder) {
    // The working folder, holding what a search of the working folder would find.
    const TTempDir Working;
    for (const char* Module : {"pimzel-x11.so", "pimzel-sound.so", "pimzel-text.so"}) {
        fs::copy_file(fs::path(PimzelExecutable()).replace_filename(Module),
                      Working.Path() / Module);
    }
    Working.Write("pimzel.ini", "[Sound]\nleft=planted.wav\n");
    const TTempDir Scripts;
    TSession Server;
    const TDeepFolder Deep(Scripts.Path());
    Deep.CopyIn(PimzelExecutable());

    const int Watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(Watch, Working.Path().c_str(), IN_OPEN), 0);
    // An empty entry in LD_LIBRARY_PATH is the working folder: a module opened by its bare name
    // would be found there.
    TPimzel Pimzel(Server, {{"LD_LIBRARY_PATH", ":"}},
                   Script(Scripts, "cd " + Quoted(Working.Path().string()) +
                                       " && exec /proc/self/fd/" + std::to_string(Deep.Fd()) +
                                       "/pimzel"));
    EXPECT_EQ(Pimzel.Process().WaitForExit(10s), 1);
    // A sanitized build's runtime complains of the path too, before the program's line.
    EXPECT_NE(Pimzel.Log().find("pimzel: cannot load the X11 backend: the program's folder cannot "
                                "be told, so pimzel-x11.so beside it cannot be found\n"),
              std::string::npos)
        << Pimzel.Log();
    std::array<char, 4096> Events;
    EXPECT_EQ(read(Watch, Events.data(), Events.size()), -1)
        << "a module or the settings were opened from the working folder";
    close(Watch);
}

} // namespace
