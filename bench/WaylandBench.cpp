// Pimzel against the Wayland floor (WaylandFloorClient.cpp) on weston, pixman renderer, nested
// in a private Xvfb, each on a fresh one: the cost of a motion, whether every motion shows, the
// start, the memory, and what an idle minute of nothing costs. Then the two paired and
// interleaved on weston and sway at 1920x1080 and 3840x2160, at scale 1 and 2, and on mutter:
// memory and buffers at the first frame, after a trail and at rest, the start, and the cost of a
// motion with the compositor's and the X server's share. Then Pimzel through XWayland against
// Pimzel native, on weston with XWayland. Prints the tables; asserts nothing. A path to another
// build of the program, as the first argument, races that one instead.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/Race.h"
#include "tests/e2e/Session.h"

namespace {

using namespace race;

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr int Motions = 20'000;
constexpr int Starts = 5;
constexpr auto IdleTime = 5s;
// Motions a second of a fast mouse, the pace the two paths are raced at: at XTest's own, weston
// drops XWayland as a client that falls behind.
constexpr int MousePace = 1000;
// The pointer waits in the far corner; the background is looked for at the left edge, midway.
constexpr int ProbeX = 5;

struct TFigures {
    double CpuPerMotionUs = 0;
    // The time the program, the compositor and XWayland (where it runs) spend on a motion.
    double SessionCpuPerMotionUs = 0;
    double XWaylandRssMiB = 0;
    TFloodShown Shown;
    double StartMs = 0;
    double RssMiB = 0;
    TIdleCost Idle;
};

// The environment a contender runs in on a compositor.
using TEnvironment = std::map<std::string, std::string>;
using TEnvironmentFor = std::function<TEnvironment(const TWaylandCompositor&)>;

TEnvironment Native(const TWaylandCompositor& Compositor) {
    return Compositor.ClientEnvironment();
}

// Pimzel on the compositor's XWayland, as where a session sets DISPLAY and it is told to use it.
TEnvironment ThroughXWayland(const TWaylandCompositor& Compositor) {
    TEnvironment Environment = Compositor.ClientEnvironment();
    Environment["WAYLAND_DISPLAY"] = "";
    Environment["DISPLAY"] = Compositor.XWaylandDisplay();
    Environment["PIMZEL_BACKEND"] = "x11";
    return Environment;
}

// Weston draws the cursor of the X window under the pointer into the picture the benchmark reads,
// right over the last circle; a blank one on Pimzel's window keeps it out, as the invisible
// cursor theme does for Wayland clients.
void BlankTheCursorOf(const std::string& DisplayName, const char* Title) {
    Display* Connection = XOpenDisplay(DisplayName.c_str());
    if (Connection == nullptr) {
        throw std::runtime_error("cannot open " + DisplayName);
    }
    const std::optional<Window> Target = FindWindowTitled(Connection, Title);
    if (Target) {
        char Bits = 0;
        const Pixmap Blank = XCreateBitmapFromData(Connection, *Target, &Bits, 1, 1);
        XColor Black{};
        const Cursor Invisible =
            XCreatePixmapCursor(Connection, Blank, Blank, &Black, &Black, 0, 0);
        // The window keeps the cursor when this connection, which made it, goes.
        XDefineCursor(Connection, *Target, Invisible);
        XFreeCursor(Connection, Invisible);
        XFreePixmap(Connection, Blank);
    }
    XCloseDisplay(Connection);
    if (!Target) {
        throw std::runtime_error(std::string("no window ") + Title + " on " + DisplayName);
    }
}

// Time on a processor of every process in Pids.
double RunSeconds(const std::vector<pid_t>& Pids) {
    double Seconds = 0;
    for (const pid_t Pid : Pids) {
        Seconds += ReadProcessStats(Pid).RunSeconds;
    }
    return Seconds;
}

// Where and how a contender is raced: the environment it gets on the compositor, whether the
// compositor runs XWayland, and the motions' pace (0: as fast as the server takes them).
struct TPath {
    TEnvironmentFor EnvironmentFor = Native;
    bool WithXWayland = false;
    int PerSecond = 0;
};

class TRun {
public:
    TRun(const TEnvironment& Environment, const TContender& Contender)
        : FProcess(Contender.Executable, {}, Environment, LogFile()) {}
    ~TRun() { FProcess.Terminate(); }

    TChild& Process() { return FProcess; }
    static std::string Log() {
        std::ifstream File(LogFile());
        return {std::istreambuf_iterator<char>(File), {}};
    }

private:
    static std::string LogFile() {
        return (std::filesystem::temp_directory_path() / "pimzel-wayland-bench.log").string();
    }

    TChild FProcess;
};

bool ShowsBackground(TXServer& Server) {
    return Server.PixelAt(ProbeX, Server.Height() / 2) == clBtnFace;
}

// Time from exec to the first full-screen frame; the median of several starts.
double StartMilliseconds(TXServer& Server, const TEnvironment& Environment,
                         const TContender& Contender) {
    std::vector<double> Times;
    for (int Start = 0; Start < Starts; ++Start) {
        Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
        if (!WaitFor([&] { return !ShowsBackground(Server); })) {
            throw std::runtime_error("the desktop stays grey without a program");
        }
        const TClock::time_point Exec = TClock::now();
        TRun Run(Environment, Contender);
        Times.push_back(MillisecondsToFirstFrame(Contender, Run.Process(), Exec,
                                                 [&] { return ShowsBackground(Server); }));
    }
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

// Starts Contender with the pointer away in the far corner and waits for its first frame.
std::unique_ptr<TRun> StartShown(TXServer& Server, const TEnvironment& Environment,
                                 const TContender& Contender) {
    Server.MoveTo(Server.Width() - 1, Server.Height() - 1);
    if (!WaitFor([&] { return !ShowsBackground(Server); })) {
        throw std::runtime_error("the desktop stays grey without a program");
    }
    auto Run = std::make_unique<TRun>(Environment, Contender);
    if (!WaitFor([&] { return ShowsBackground(Server); }, 10s)) {
        throw std::runtime_error(std::string(Contender.Name) + " did not show");
    }
    return Run;
}

TFigures Measure(TXServer& Server, TWaylandCompositor& Compositor, const TContender& Contender,
                 const TPath& Path) {
    TFigures Figures;
    const TEnvironment Environment = Path.EnvironmentFor(Compositor);
    Figures.StartMs = StartMilliseconds(Server, Environment, Contender);

    const TFlood Flood(Grid(ScreenWidth, ScreenHeight), Motions);
    const std::unique_ptr<TRun> Run = StartShown(Server, Environment, Contender);
    const pid_t Pid = Run->Process().Pid();
    Figures.RssMiB = ReadProcessStats(Pid).RssMiB;
    if (const auto Backend = Environment.find("PIMZEL_BACKEND");
        Backend != Environment.end() && Backend->second == "x11") {
        BlankTheCursorOf(Environment.at("DISPLAY"), "Form1");
    }
    std::vector<pid_t> Session{Pid, Compositor.Pid()};
    if (const std::optional<pid_t> XWayland = Compositor.XWaylandPid()) {
        Session.push_back(*XWayland);
        Figures.XWaylandRssMiB = ReadProcessStats(*XWayland).RssMiB;
    }
    // Let the start settle so its work is not counted as the flood's.
    std::this_thread::sleep_for(500ms);
    const double Before = ReadProcessStats(Pid).RunSeconds;
    const double SessionBefore = RunSeconds(Session);
    Figures.Shown = ShowFlood(Server, Flood, Contender, Run->Process(), TRun::Log, Path.PerSecond);
    Figures.CpuPerMotionUs = (ReadProcessStats(Pid).RunSeconds - Before) * 1e6 / Motions;
    Figures.SessionCpuPerMotionUs = (RunSeconds(Session) - SessionBefore) * 1e6 / Motions;

    std::this_thread::sleep_for(500ms);
    Figures.Idle = IdleCost(Pid, IdleTime);
    return Figures;
}

void PrintRace(const TFigures& Floor, const TFigures& Pimzel) {
    std::printf("\n%d motions on weston (pixman) in Xvfb %dx%d\n", Motions, ScreenWidth,
                ScreenHeight);
    std::printf("%-34s %10s %10s %8s   %s\n", "", "floor", "pimzel", "ratio", "target");
    PrintRow("CPU per motion (us)", Floor.CpuPerMotionUs, Pimzel.CpuPerMotionUs, "<= 1.2x floor");
    PrintRow("lag after the last motion (ms)", Floor.Shown.LagMs, Pimzel.Shown.LagMs, "");
    PrintRow("sampled positions drawn (%)", 100.0 * Floor.Shown.Drawn / Floor.Shown.Sampled,
             100.0 * Pimzel.Shown.Drawn / Pimzel.Shown.Sampled, "100 %");
    PrintRow("exec to full-screen frame (ms)", Floor.StartMs, Pimzel.StartMs, "<= floor + 10 ms");
    PrintRow("RSS at the first frame (MiB)", Floor.RssMiB, Pimzel.RssMiB, "<= 2x floor");
    PrintRow("idle CPU over 5 s (ms)", Floor.Idle.CpuMs, Pimzel.Idle.CpuMs, "0");
    PrintRow("idle wakeups over 5 s", static_cast<double>(Floor.Idle.ContextSwitches),
             static_cast<double>(Pimzel.Idle.ContextSwitches), "0");
}

void PrintPaths(const TFigures& XWayland, const TFigures& Native) {
    std::printf("\n%d motions at %d a second on weston (pixman) with XWayland in Xvfb %dx%d\n",
                Motions, MousePace, ScreenWidth, ScreenHeight);
    std::printf("%-34s %10s %10s %8s   %s\n", "", "xwayland", "native", "ratio", "");
    PrintRow("CPU per motion, Pimzel (us)", XWayland.CpuPerMotionUs, Native.CpuPerMotionUs, "");
    PrintRow("CPU per motion, all (us)", XWayland.SessionCpuPerMotionUs,
             Native.SessionCpuPerMotionUs, "Pimzel, weston, Xwayland");
    PrintRow("lag after the last motion (ms)", XWayland.Shown.LagMs, Native.Shown.LagMs, "");
    PrintRow("sampled positions drawn (%)", 100.0 * XWayland.Shown.Drawn / XWayland.Shown.Sampled,
             100.0 * Native.Shown.Drawn / Native.Shown.Sampled, "");
    PrintRow("exec to full-screen frame (ms)", XWayland.StartMs, Native.StartMs, "");
    PrintRow("RSS at the first frame (MiB)", XWayland.RssMiB, Native.RssMiB, "Pimzel");
    PrintRow("RSS of Xwayland (MiB)", XWayland.XWaylandRssMiB, Native.XWaylandRssMiB,
             "0: not started");
    PrintRow("idle CPU over 5 s (ms)", XWayland.Idle.CpuMs, Native.Idle.CpuMs, "");
}

// The nested weston drops a client whose queue of events outgrows its buffer for it, as can
// happen to any client (the floor too) when the machine stalls it in the middle of the flood, and
// may not survive it: such a run is tried again on a fresh weston.
TFigures MeasureRetried(TXServer& Server, const TContender& Contender, const TPath& Path = {}) {
    constexpr int Attempts = 3;
    for (int Attempt = 1;; ++Attempt) {
        TWaylandCompositor Compositor(Server, TCompositor::Weston, 1, Path.WithXWayland);
        try {
            if (!Compositor.StartFailure().empty()) {
                throw std::runtime_error(Compositor.StartFailure());
            }
            if (Path.WithXWayland &&
                !WaitFor([&] { return !Compositor.XWaylandDisplay().empty(); })) {
                throw std::runtime_error("weston's XWayland does not listen");
            }
            return Measure(Server, Compositor, Contender, Path);
        } catch (const std::exception& Error) {
            if (Attempt == Attempts) {
                throw;
            }
            std::fprintf(stderr, "WaylandBench: %s; again\n", Error.what());
        }
    }
}

// The program raced: the build's, or the one the command line names.
std::string Program;

// A session of the matrix: the compositor, the X server's size, the output's scale.
struct TConfig {
    TCompositor Kind;
    int Width;
    int Height;
    int Scale;
};

constexpr int TrailMotions = 5'000;
constexpr auto RestTime = 2500ms;

struct TLean {
    double StartMs = 0;
    double RssFirstMiB = 0;
    double RssMovedMiB = 0;
    double RssRestMiB = 0;
    int BuffersFirst = 0;
    int BuffersMoved = 0;
    int BuffersRest = 0;
    double CpuPerMotionUs = 0;
    double SessionCpuPerMotionUs = 0;
    double Drawn = 0;
};

// The window buffers a program maps now: shared memory of the names Pimzel and the floor give it.
int MappedBuffers(pid_t Pid) {
    std::ifstream Maps("/proc/" + std::to_string(Pid) + "/maps");
    int Count = 0;
    for (std::string Line; std::getline(Maps, Line);) {
        Count += Line.find("/memfd:pimzel-buffer") != std::string::npos ||
                 Line.find("/memfd:floor") != std::string::npos;
    }
    return Count;
}

// The Xvfb serving Name, found by its command line.
std::optional<pid_t> XServerPid(const std::string& Name) {
    for (const auto& Entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream File(Entry.path() / "cmdline");
        std::string Command;
        std::getline(File, Command, '\0');
        std::string First;
        std::getline(File, First, '\0');
        if (Command.ends_with("Xvfb") && First == Name) {
            return std::stoi(Entry.path().filename().string());
        }
    }
    return std::nullopt;
}

TLean MeasureLean(TXServer& Server, TWaylandCompositor& Compositor, const TContender& Contender) {
    TLean Figures;
    const TEnvironment Environment = Compositor.ClientEnvironment();
    Figures.StartMs = StartMilliseconds(Server, Environment, Contender);
    const std::unique_ptr<TRun> Run = StartShown(Server, Environment, Contender);
    const pid_t Pid = Run->Process().Pid();
    std::this_thread::sleep_for(300ms);
    Figures.RssFirstMiB = ReadProcessStats(Pid).RssMiB;
    Figures.BuffersFirst = MappedBuffers(Pid);
    std::vector<pid_t> Session{Pid, Compositor.Pid()};
    if (const std::optional<pid_t> XServer = XServerPid(Server.Name())) {
        Session.push_back(*XServer);
    }
    const double Before = ReadProcessStats(Pid).RunSeconds;
    const double SessionBefore = RunSeconds(Session);
    // The trail visits the first rows of the grid, a third of them twice.
    std::vector<std::pair<int, int>> Spots = Grid(Server.Width(), Server.Height());
    Spots.resize(std::min<std::size_t>(Spots.size(), TrailMotions * 3 / 4));
    const TFlood Flood(std::move(Spots), TrailMotions);
    const TFloodShown Shown =
        ShowFlood(Server, Flood, Contender, Run->Process(), TRun::Log, MousePace);
    Figures.CpuPerMotionUs = (ReadProcessStats(Pid).RunSeconds - Before) * 1e6 / TrailMotions;
    Figures.SessionCpuPerMotionUs = (RunSeconds(Session) - SessionBefore) * 1e6 / TrailMotions;
    Figures.Drawn = 100.0 * Shown.Drawn / std::max(1, Shown.Sampled);
    Figures.RssMovedMiB = ReadProcessStats(Pid).RssMiB;
    Figures.BuffersMoved = MappedBuffers(Pid);
    std::this_thread::sleep_for(RestTime);
    Figures.RssRestMiB = ReadProcessStats(Pid).RssMiB;
    Figures.BuffersRest = MappedBuffers(Pid);
    return Figures;
}

TLean Mean(const TLean& A, const TLean& B) {
    const auto Half = [](double X, double Y) { return (X + Y) / 2; };
    const auto Most = [](int X, int Y) { return std::max(X, Y); };
    return {Half(A.StartMs, B.StartMs),
            Half(A.RssFirstMiB, B.RssFirstMiB),
            Half(A.RssMovedMiB, B.RssMovedMiB),
            Half(A.RssRestMiB, B.RssRestMiB),
            Most(A.BuffersFirst, B.BuffersFirst),
            Most(A.BuffersMoved, B.BuffersMoved),
            Most(A.BuffersRest, B.BuffersRest),
            Half(A.CpuPerMotionUs, B.CpuPerMotionUs),
            Half(A.SessionCpuPerMotionUs, B.SessionCpuPerMotionUs),
            Half(A.Drawn, B.Drawn)};
}

// The floor and Pimzel on one fresh compositor, in the order floor, Pimzel, Pimzel, floor, so
// that what drifts over the session weighs on both alike.
std::pair<TLean, TLean> RacePaired(const TConfig& Config) {
    constexpr int Attempts = 3;
    const TContender Floor{"floor", WAYLAND_FLOOR_EXECUTABLE};
    const TContender Pimzel{"pimzel", Program};
    for (int Attempt = 1;; ++Attempt) {
        TXServer Server(Config.Width, Config.Height);
        TWaylandCompositor Compositor(Server, Config.Kind, Config.Scale);
        try {
            if (!Compositor.StartFailure().empty()) {
                throw std::runtime_error(Compositor.StartFailure());
            }
            const TLean F1 = MeasureLean(Server, Compositor, Floor);
            const TLean P1 = MeasureLean(Server, Compositor, Pimzel);
            const TLean P2 = MeasureLean(Server, Compositor, Pimzel);
            const TLean F2 = MeasureLean(Server, Compositor, Floor);
            return {Mean(F1, F2), Mean(P1, P2)};
        } catch (const std::exception& Error) {
            if (Attempt == Attempts) {
                throw;
            }
            std::fprintf(stderr, "WaylandBench: %s; again\n", Error.what());
        }
    }
}

void PrintLean(const TConfig& Config, const TLean& Floor, const TLean& Pimzel) {
    std::printf("| %s %dx%d @%d | %.1f / %.1f / %.1f | %.1f / %.1f / %.1f | %+.1f / %+.1f / %+.1f "
                "| %d/%d/%d | %d/%d/%d | %.1f / %.1f | %.1f / %.1f | %.0f / %.0f | %.1f / %.1f |\n",
                NameOf(Config.Kind), Config.Width, Config.Height, Config.Scale, Floor.RssFirstMiB,
                Floor.RssMovedMiB, Floor.RssRestMiB, Pimzel.RssFirstMiB, Pimzel.RssMovedMiB,
                Pimzel.RssRestMiB, Pimzel.RssFirstMiB - Floor.RssFirstMiB,
                Pimzel.RssMovedMiB - Floor.RssMovedMiB, Pimzel.RssRestMiB - Floor.RssRestMiB,
                Floor.BuffersFirst, Floor.BuffersMoved, Floor.BuffersRest, Pimzel.BuffersFirst,
                Pimzel.BuffersMoved, Pimzel.BuffersRest, Floor.StartMs, Pimzel.StartMs,
                Floor.CpuPerMotionUs, Pimzel.CpuPerMotionUs, Floor.SessionCpuPerMotionUs,
                Pimzel.SessionCpuPerMotionUs, Floor.Drawn, Pimzel.Drawn);
    std::fflush(stdout);
}

// Races on each session of the matrix whose compositor's name contains Only.
void RaceMatrix(const std::string& Only = "") {
    std::printf("\nThe floor and Pimzel paired on each session: RSS in MiB at the first frame / "
                "after %d motions at %d a second / %lld ms at rest; window buffers mapped at the "
                "same three; exec to first frame (ms); CPU per motion (us) of the client, and of "
                "client + compositor + X server; sampled positions drawn (%%)\n",
                TrailMotions, MousePace, static_cast<long long>(RestTime.count()));
    std::printf("| session | floor RSS | Pimzel RSS | Pimzel - floor | floor buffers | Pimzel "
                "buffers | first frame | CPU client | CPU all | drawn |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    std::vector<TConfig> Configs;
    for (const TCompositor Kind : {TCompositor::Weston, TCompositor::Sway}) {
        for (const auto& [Width, Height] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
            for (const int Scale : {1, 2}) {
                Configs.push_back({Kind, Width, Height, Scale});
            }
        }
    }
    Configs.push_back({TCompositor::Mutter, 1920, 1080, 1});
    for (const TConfig& Config : Configs) {
        if (std::string(NameOf(Config.Kind)).find(Only) == std::string::npos) {
            continue;
        }
        try {
            const auto [Floor, Pimzel] = RacePaired(Config);
            PrintLean(Config, Floor, Pimzel);
        } catch (const std::exception& Error) {
            std::printf("| %s %dx%d @%d | %s |\n", NameOf(Config.Kind), Config.Width, Config.Height,
                        Config.Scale, Error.what());
        }
    }
}

} // namespace

// Runs one part of the benchmark; a part that fails says why and the others still run. Returns
// whether it ran.
bool Part(const std::function<void()>& Run) {
    try {
        Run();
        return true;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "WaylandBench: %s\n", Error.what());
        return false;
    }
}

int main(int Arguments, char** Argument) {
    Program = Arguments > 1 ? Argument[1] : PimzelExecutable();
    if (Arguments > 2 && std::string(Argument[2]) == "--matrix") {
        return Part([&] { RaceMatrix(Arguments > 3 ? Argument[3] : ""); }) ? 0 : 1;
    }
    // A flood at XTest's own pace can outrun what weston holds for a client that stops reading
    // a moment (to make its second buffer, say); that race failing leaves the others to run.
    bool Ran = Part([] {
        TXServer Server(ScreenWidth, ScreenHeight);
        const TFigures Floor = MeasureRetried(Server, {"floor", WAYLAND_FLOOR_EXECUTABLE});
        const TFigures Pimzel = MeasureRetried(Server, {"pimzel", Program});
        PrintRace(Floor, Pimzel);
    });
    Ran = Part([] { RaceMatrix(); }) && Ran;
    Ran = Part([] {
              TXServer Server(ScreenWidth, ScreenHeight);
              const TContender Through{"pimzel", Program};
              const TFigures XWayland =
                  MeasureRetried(Server, Through, {ThroughXWayland, true, MousePace});
              const TFigures Natively = MeasureRetried(Server, Through, {Native, true, MousePace});
              PrintPaths(XWayland, Natively);
          }) &&
          Ran;
    return Ran ? 0 : 1;
}
