// Pimzel against the Wayland floor (WaylandFloorClient.cpp) on weston, pixman renderer, nested
// in a private Xvfb, each on a fresh one: the cost of a motion, whether every motion shows, the
// start, the memory, and what an idle minute of nothing costs. Then Pimzel through XWayland
// against Pimzel native, on weston with XWayland, the cost of a motion counted with weston's and
// XWayland's share. Prints two tables; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
// Where the pointer waits while a program starts, and where its background is looked for.
constexpr std::pair<int, int> Corner{ScreenWidth - 1, ScreenHeight - 1};
constexpr std::pair<int, int> Probe{5, ScreenHeight / 2};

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
    return Server.PixelAt(Probe.first, Probe.second) == clBtnFace;
}

// Time from exec to the first full-screen frame; the median of several starts.
double StartMilliseconds(TXServer& Server, const TEnvironment& Environment,
                         const TContender& Contender) {
    std::vector<double> Times;
    for (int Start = 0; Start < Starts; ++Start) {
        Server.MoveTo(Corner.first, Corner.second);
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

TFigures Measure(TXServer& Server, TWaylandCompositor& Compositor, const TContender& Contender,
                 const TPath& Path) {
    TFigures Figures;
    const TEnvironment Environment = Path.EnvironmentFor(Compositor);
    Figures.StartMs = StartMilliseconds(Server, Environment, Contender);

    const TFlood Flood(Grid(ScreenWidth, ScreenHeight), Motions);
    Server.MoveTo(Corner.first, Corner.second);
    if (!WaitFor([&] { return !ShowsBackground(Server); })) {
        throw std::runtime_error("the desktop stays grey without a program");
    }
    TRun Run(Environment, Contender);
    if (!WaitFor([&] { return ShowsBackground(Server); }, 10s)) {
        throw std::runtime_error(std::string(Contender.Name) + " did not show");
    }
    const pid_t Pid = Run.Process().Pid();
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
    Figures.Shown = ShowFlood(Server, Flood, Contender, Run.Process(), TRun::Log, Path.PerSecond);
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

} // namespace

int main() {
    try {
        TXServer Server(ScreenWidth, ScreenHeight);
        const TFigures Floor = MeasureRetried(Server, {"floor", WAYLAND_FLOOR_EXECUTABLE});
        const TFigures Pimzel = MeasureRetried(Server, {"pimzel", PimzelExecutable()});
        PrintRace(Floor, Pimzel);
        const TContender Through{"pimzel", PimzelExecutable()};
        const TFigures XWayland =
            MeasureRetried(Server, Through, {ThroughXWayland, true, MousePace});
        const TFigures Natively = MeasureRetried(Server, Through, {Native, true, MousePace});
        PrintPaths(XWayland, Natively);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "WaylandBench: %s\n", Error.what());
        return 1;
    }
    return 0;
}
