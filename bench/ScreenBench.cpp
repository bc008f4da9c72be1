// Pimzel against the floor (FloorClient.cpp) on the same Xvfb: the cost of a movement, how far
// the screen falls behind a flood, whether every movement shows, the start and the memory. Then
// Pimzel alone through a long soak. Prints tables; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/Soak.h"
#include "tests/e2e/XSession.h"

namespace {

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr int Motions = 20'000;
constexpr int Starts = 5;
// Where the pointer waits while a program starts, and where its background is looked for.
constexpr std::pair<int, int> Corner{ScreenWidth - 1, ScreenHeight - 1};
constexpr std::pair<int, int> Probe{5, ScreenHeight / 2};

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point Start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

struct TContender {
    const char* Name;
    std::string Executable;
};

struct TFigures {
    double CpuPerMotionUs = 0;
    double LagMs = 0;
    int Drawn = 0;
    int Sampled = 0;
    double StartMs = 0;
    double PeakRssMiB = 0;
};

// Spots 12 pixels apart across and 11 down: no circle reaches another's centre, so a centre
// shows white exactly when its own movement was drawn.
std::vector<std::pair<int, int>> Grid() {
    std::vector<std::pair<int, int>> Spots;
    for (int Y = 11; Y < ScreenHeight - 10; Y += 11) {
        for (int X = 12; X < ScreenWidth - 10; X += 12) {
            Spots.emplace_back(X, Y);
        }
    }
    return Spots;
}

class TRun {
public:
    TRun(TXServer& Server, const TContender& Contender)
        : FServer(Server), FProcess(Contender.Executable, {},
                                    {{"DISPLAY", Server.Name()}, {"SDL_AUDIODRIVER", "dummy"}}) {}
    ~TRun() { FProcess.Terminate(); }

    TChild& Process() { return FProcess; }
    bool Shown() {
        return WaitFor([this] { return FServer.PixelAt(Probe.first, Probe.second) == clBtnFace; },
                       10s);
    }

private:
    TXServer& FServer;
    TChild FProcess;
};

// Time from exec to the first full-screen frame; the median of several starts.
double StartMilliseconds(TXServer& Server, const TContender& Contender) {
    std::vector<double> Times;
    for (int Start = 0; Start < Starts; ++Start) {
        Server.MoveTo(Corner.first, Corner.second);
        // The screen behind shows no grey: the last run's window is gone.
        if (!WaitFor([&] { return !(Server.PixelAt(Probe.first, Probe.second) == clBtnFace); })) {
            throw std::runtime_error("the screen stays grey without a program");
        }
        const TClock::time_point Exec = TClock::now();
        TRun Run(Server, Contender);
        while (!(Server.PixelAt(Probe.first, Probe.second) == clBtnFace)) {
            if (!Run.Process().Running() || MillisecondsSince(Exec) > 10'000) {
                throw std::runtime_error(std::string(Contender.Name) + " did not show");
            }
        }
        Times.push_back(MillisecondsSince(Exec));
    }
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

TFigures Measure(TXServer& Server, const TContender& Contender) {
    TFigures Figures;
    Figures.StartMs = StartMilliseconds(Server, Contender);

    const std::vector<std::pair<int, int>> Spots = Grid();
    // More motions than spots: the first spots are visited twice, the second time before the
    // one pass over all of them, so the last motion and the sample land on fresh spots.
    const std::size_t Repeated = static_cast<std::size_t>(Motions) - Spots.size();
    std::vector<std::pair<int, int>> Positions(
        Spots.begin(), Spots.begin() + static_cast<std::ptrdiff_t>(Repeated));
    Positions.insert(Positions.end(), Spots.begin(), Spots.end());
    Server.MoveTo(Corner.first, Corner.second);
    TRun Run(Server, Contender);
    if (!Run.Shown()) {
        throw std::runtime_error(std::string(Contender.Name) + " did not show");
    }
    // Let the start settle so its work is not counted as the flood's.
    std::this_thread::sleep_for(500ms);
    const pid_t Pid = Run.Process().Pid();
    const TProcessStats Before = ReadProcessStats(Pid);
    Server.Flood(Positions);
    const TClock::time_point Injected = TClock::now();
    const auto [LastX, LastY] = Positions.back();
    while (!(Server.PixelAt(LastX, LastY) == clWhite)) {
        if (MillisecondsSince(Injected) > 60'000) {
            throw std::runtime_error(std::string(Contender.Name) + " never drew the last motion");
        }
    }
    Figures.LagMs = MillisecondsSince(Injected);
    const TProcessStats After = ReadProcessStats(Pid);
    Figures.CpuPerMotionUs = (After.CpuSeconds - Before.CpuSeconds) * 1e6 / Motions;
    Figures.PeakRssMiB = After.PeakRssMiB;

    // The spots visited once make the sample.
    const std::vector<TColor> Screen = Server.Screen();
    for (std::size_t I = Repeated; I < Spots.size(); ++I) {
        const auto [X, Y] = Spots[I];
        ++Figures.Sampled;
        Figures.Drawn += Screen[static_cast<std::size_t>(Y * ScreenWidth + X)] == clWhite;
    }
    return Figures;
}

void PrintRow(const char* Figure, double Floor, double Pimzel, const char* Target) {
    std::printf("%-34s %10.2f %10.2f %7.2fx   %s\n", Figure, Floor, Pimzel,
                Floor > 0 ? Pimzel / Floor : 0.0, Target);
}

void PrintRace(const TFigures& Floor, const TFigures& Pimzel) {
    std::printf("\n%d motions on Xvfb %dx%d\n", Motions, ScreenWidth, ScreenHeight);
    std::printf("%-34s %10s %10s %8s   %s\n", "", "floor", "pimzel", "ratio", "target");
    PrintRow("CPU per motion (us)", Floor.CpuPerMotionUs, Pimzel.CpuPerMotionUs, "<= 1.2x floor");
    PrintRow("lag after the last motion (ms)", Floor.LagMs, Pimzel.LagMs, "<= 16 ms");
    PrintRow("sampled positions drawn (%)", 100.0 * Floor.Drawn / Floor.Sampled,
             100.0 * Pimzel.Drawn / Pimzel.Sampled, "100 %");
    PrintRow("exec to full-screen frame (ms)", Floor.StartMs, Pimzel.StartMs, "<= 50 ms");
    PrintRow("peak RSS (MiB)", Floor.PeakRssMiB, Pimzel.PeakRssMiB, "<= 20 MiB");
    std::printf("(sample: %d of %d positions drawn by pimzel, %d by the floor)\n", Pimzel.Drawn,
                Pimzel.Sampled, Floor.Drawn);
}

void RunSoak(TXServer& Server, int SoakMotions, int PressesPerButton) {
    Server.MoveTo(Corner.first, Corner.second);
    TPimzel Pimzel(Server);
    const std::string Shown = Pimzel.WaitUntilShown();
    if (!Shown.empty()) {
        throw std::runtime_error("soak: " + Shown);
    }
    const TSoakFigures Figures = Soak(Server, Pimzel, SoakMotions, PressesPerButton);
    Server.Key("F4", {"Alt_L"});
    const std::optional<int> ExitStatus = Pimzel.Process().WaitForExit(10s);
    std::printf("\nsoak: %d motions, %d presses of each button (sound on SDL's dummy driver)\n",
                SoakMotions, PressesPerButton);
    std::printf("%-34s %10s %10s   %s\n", "", "warmed up", "after", "target");
    std::printf("%-34s %10.2f %10.2f   %s\n", "RSS (MiB)", Figures.Before.RssMiB,
                Figures.After.RssMiB, "growth <= 1 MiB");
    std::printf("%-34s %10d %10d   %s\n", "open files", Figures.Before.OpenFiles,
                Figures.After.OpenFiles, "no growth");
    std::printf("%-34s %10d %10d   %s\n", "threads", Figures.Before.Threads, Figures.After.Threads,
                "no growth");
    std::printf("%-34s %21s   %s\n", "still draws", Figures.StillDraws ? "yes" : "NO", "yes");
    std::printf("%-34s %21s   %s\n", "exit status on Alt+F4",
                ExitStatus ? std::to_string(*ExitStatus).c_str() : "none", "0");
}

} // namespace

int main() {
    try {
        TXServer Server(ScreenWidth, ScreenHeight);
        const TFigures Floor = Measure(Server, {"floor", FLOOR_EXECUTABLE});
        const TFigures Pimzel = Measure(Server, {"pimzel", PimzelExecutable()});
        PrintRace(Floor, Pimzel);
        std::fflush(stdout);
        RunSoak(Server, 1'000'000, 10'000);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "ScreenBench: %s\n", Error.what());
        return 1;
    }
    return 0;
}
