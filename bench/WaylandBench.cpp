// Pimzel against the Wayland floor (WaylandFloorClient.cpp) on weston, pixman renderer, nested
// in a private Xvfb, each on a fresh one: the cost of a motion, whether every motion shows, the
// start, the memory, and what an idle minute of nothing costs. Prints a table; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/Race.h"
#include "tests/e2e/WaylandSession.h"

namespace {

using namespace race;

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr int Motions = 20'000;
constexpr int Starts = 5;
constexpr auto IdleTime = 5s;
// Where the pointer waits while a program starts, and where its background is looked for.
constexpr std::pair<int, int> Corner{ScreenWidth - 1, ScreenHeight - 1};
constexpr std::pair<int, int> Probe{5, ScreenHeight / 2};

struct TFigures {
    double CpuPerMotionUs = 0;
    TFloodShown Shown;
    double StartMs = 0;
    double RssMiB = 0;
    TIdleCost Idle;
};

class TRun {
public:
    TRun(TWaylandCompositor& Compositor, const TContender& Contender)
        : FProcess(Contender.Executable, {}, Compositor.ClientEnvironment(), LogFile()) {}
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
double StartMilliseconds(TXServer& Server, TWaylandCompositor& Compositor,
                         const TContender& Contender) {
    std::vector<double> Times;
    for (int Start = 0; Start < Starts; ++Start) {
        Server.MoveTo(Corner.first, Corner.second);
        if (!WaitFor([&] { return !ShowsBackground(Server); })) {
            throw std::runtime_error("the desktop stays grey without a program");
        }
        const TClock::time_point Exec = TClock::now();
        TRun Run(Compositor, Contender);
        Times.push_back(MillisecondsToFirstFrame(Contender, Run.Process(), Exec,
                                                 [&] { return ShowsBackground(Server); }));
    }
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

TFigures Measure(TXServer& Server, TWaylandCompositor& Compositor, const TContender& Contender) {
    TFigures Figures;
    Figures.StartMs = StartMilliseconds(Server, Compositor, Contender);

    const TFlood Flood(Grid(ScreenWidth, ScreenHeight), Motions);
    Server.MoveTo(Corner.first, Corner.second);
    if (!WaitFor([&] { return !ShowsBackground(Server); })) {
        throw std::runtime_error("the desktop stays grey without a program");
    }
    TRun Run(Compositor, Contender);
    if (!WaitFor([&] { return ShowsBackground(Server); }, 10s)) {
        throw std::runtime_error(std::string(Contender.Name) + " did not show");
    }
    const pid_t Pid = Run.Process().Pid();
    Figures.RssMiB = ReadProcessStats(Pid).RssMiB;
    // Let the start settle so its work is not counted as the flood's.
    std::this_thread::sleep_for(500ms);
    const double Before = ReadProcessStats(Pid).RunSeconds;
    Figures.Shown = ShowFlood(Server, Flood, Contender, Run.Process(), TRun::Log);
    Figures.CpuPerMotionUs = (ReadProcessStats(Pid).RunSeconds - Before) * 1e6 / Motions;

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

// The nested weston drops a client whose queue of events outgrows its buffer for it, as can
// happen to any client (the floor too) when the machine stalls it in the middle of the flood, and
// may not survive it: such a run is tried again on a fresh weston.
TFigures MeasureRetried(TXServer& Server, const TContender& Contender) {
    constexpr int Attempts = 3;
    for (int Attempt = 1;; ++Attempt) {
        TWaylandCompositor Compositor(Server, TCompositor::Weston);
        try {
            if (!Compositor.StartFailure().empty()) {
                throw std::runtime_error(Compositor.StartFailure());
            }
            return Measure(Server, Compositor, Contender);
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
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "WaylandBench: %s\n", Error.what());
        return 1;
    }
    return 0;
}
