// Pimzel against the floor (FloorClient.cpp) on the same Xvfb: the cost of a movement, how far
// the screen falls behind a flood, whether every movement shows, the start and the memory at the
// first frame on two screen sizes, and what each costs while nothing happens. Then Pimzel alone
// through a long soak. Prints tables; asserts nothing.
//   ScreenBench [PROGRAM]   PROGRAM: the Pimzel executable to measure, the build's by default

// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/Race.h"
#include "tests/TempDir.h"
#include "tests/e2e/Session.h"
#include "tests/e2e/Soak.h"

namespace {

using race::Grid;
using race::IdleCost;
using race::MillisecondsToFirstFrame;
using race::ShowFlood;
using race::TClock;
using race::TContender;
using race::TFlood;
using race::TFloodShown;
using race::TIdleCost;

constexpr int RaceWidth = 1920;
constexpr int RaceHeight = 1080;
constexpr int LargeWidth = 3840;
constexpr int LargeHeight = 2160;
constexpr int Motions = 20'000;
constexpr int Starts = 5;
constexpr int Floods = 3;
constexpr auto IdleTime = 10s;

using TSpot = std::pair<int, int>;

// Where the pointer waits while a program starts: its circle shows there.
TSpot Corner(const TXServer& Server) {
    return {Server.Width() - 1, Server.Height() - 1};
}

// The far left and the top right show the background once the whole screen is covered.
bool FullScreenShown(TXServer& Server) {
    return Server.PixelAt(5, Server.Height() / 2) == clBtnFace &&
           Server.PixelAt(Server.Width() - 6, 5) == clBtnFace;
}

bool NoneShown(TXServer& Server) {
    return !(Server.PixelAt(5, Server.Height() / 2) == clBtnFace) &&
           !(Server.PixelAt(Server.Width() - 6, 5) == clBtnFace);
}

class TRun {
public:
    TRun(TXServer& Server, const TContender& Contender)
        : FServer(Server), FProcess(Contender.Executable, {}, [&] {
              auto Environment = Server.ClientEnvironment();
              Environment.merge(QuietSound());
              return Environment;
          }()) {}
    ~TRun() { FProcess.Terminate(); }

    TChild& Process() { return FProcess; }
    bool Shown() {
        return WaitFor([this] { return FullScreenShown(FServer); }, 10s);
    }

private:
    TXServer& FServer;
    TChild FProcess;
};

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// From exec to the first full-screen frame, and the memory the program holds at that moment;
// each the median of several starts.
struct TStart {
    double Milliseconds = 0;
    double RssMiB = 0;
};

TStart MeasureOneStart(TXServer& Server, const TContender& Contender) {
    const auto [CornerX, CornerY] = Corner(Server);
    Server.MoveTo(CornerX, CornerY);
    // The last run's window has to be gone first, or its picture would pass for this start's.
    if (!WaitFor([&] { return NoneShown(Server); })) {
        throw std::runtime_error("the screen stays grey without a program");
    }
    const TClock::time_point Exec = TClock::now();
    TRun Run(Server, Contender);
    const double Milliseconds = MillisecondsToFirstFrame(Contender, Run.Process(), Exec,
                                                         [&] { return FullScreenShown(Server); });
    return {Milliseconds, ReadProcessStats(Run.Process().Pid()).RssMiB};
}

// The contenders start in turn, so that what else the machine does falls on both alike.
std::pair<TStart, TStart> MeasureStarts(TXServer& Server, const TContender& Floor,
                                        const TContender& Pimzel) {
    std::vector<double> Times[2];
    std::vector<double> Memory[2];
    for (int Start = 0; Start < Starts; ++Start) {
        for (int Which = 0; Which < 2; ++Which) {
            const TStart One = MeasureOneStart(Server, Which == 0 ? Floor : Pimzel);
            Times[Which].push_back(One.Milliseconds);
            Memory[Which].push_back(One.RssMiB);
        }
    }
    return {{Median(Times[0]), Median(Memory[0])}, {Median(Times[1]), Median(Memory[1])}};
}

struct TRace {
    double CpuPerMotionUs = 0;
    TFloodShown Shown;
    double PeakRssMiB = 0;
    TIdleCost Idle;
};

// Races Contender through the flood and then, if asked, measures what it costs while idle, now
// that its window is up and a burst has been drawn.
TRace Race(TXServer& Server, const TContender& Contender, bool MeasureIdle) {
    TRace Figures;
    const TFlood Flood(Grid(RaceWidth, RaceHeight), Motions);
    const auto [CornerX, CornerY] = Corner(Server);
    Server.MoveTo(CornerX, CornerY);
    TRun Run(Server, Contender);
    if (!Run.Shown()) {
        throw std::runtime_error(std::string(Contender.Name) + " did not show");
    }
    // Let the start settle so its work is not counted as the flood's.
    std::this_thread::sleep_for(500ms);
    const pid_t Pid = Run.Process().Pid();
    const TProcessStats Before = ReadProcessStats(Pid);
    Figures.Shown = ShowFlood(Server, Flood, Contender, Run.Process(), [] { return ""; });
    const TProcessStats After = ReadProcessStats(Pid);
    Figures.CpuPerMotionUs = (After.RunSeconds - Before.RunSeconds) * 1e6 / Motions;
    Figures.PeakRssMiB = After.PeakRssMiB;

    if (MeasureIdle) {
        Figures.Idle = IdleCost(Pid, IdleTime);
    }
    return Figures;
}

// Several floods, the contenders in turn: the median cost and lag, every sample counted, the
// idle time after the last.
std::pair<TRace, TRace> MeasureRaces(TXServer& Server, const TContender& Floor,
                                     const TContender& Pimzel) {
    std::vector<double> Cpu[2];
    std::vector<double> Lag[2];
    TRace Figures[2];
    for (int Round = 0; Round < Floods; ++Round) {
        for (int Which = 0; Which < 2; ++Which) {
            const TRace One = Race(Server, Which == 0 ? Floor : Pimzel, Round == Floods - 1);
            Cpu[Which].push_back(One.CpuPerMotionUs);
            Lag[Which].push_back(One.Shown.LagMs);
            Figures[Which].Shown.Drawn += One.Shown.Drawn;
            Figures[Which].Shown.Sampled += One.Shown.Sampled;
            Figures[Which].PeakRssMiB = std::max(Figures[Which].PeakRssMiB, One.PeakRssMiB);
            Figures[Which].Idle = One.Idle;
        }
    }
    for (int Which = 0; Which < 2; ++Which) {
        Figures[Which].CpuPerMotionUs = Median(Cpu[Which]);
        Figures[Which].Shown.LagMs = Median(Lag[Which]);
    }
    return {Figures[0], Figures[1]};
}

std::string Format(const char* Pattern, double Value) {
    char Text[64];
    std::snprintf(Text, sizeof Text, Pattern, Value);
    return Text;
}

std::string Ratio(double Floor, double Pimzel) {
    return Floor > 0 ? Format("%.2f×", Pimzel / Floor) : "–";
}

void PrintRow(const std::string& Figure, const std::string& Floor, const std::string& Pimzel,
              const std::string& Ratio, const char* Target) {
    std::printf("| %s | %s | %s | %s | %s |\n", Figure.c_str(), Floor.c_str(), Pimzel.c_str(),
                Ratio.c_str(), Target);
}

void PrintRow(const std::string& Figure, const char* Unit, double Floor, double Pimzel,
              const char* Target) {
    const std::string Pattern = std::string("%.2f ") + Unit;
    PrintRow(Figure, Format(Pattern.c_str(), Floor), Format(Pattern.c_str(), Pimzel),
             Ratio(Floor, Pimzel), Target);
}

std::string Share(const TRace& Race) {
    const TFloodShown& Shown = Race.Shown;
    return Format("%.1f %%", 100.0 * Shown.Drawn / Shown.Sampled) + " (" +
           std::to_string(Shown.Drawn) + " of " + std::to_string(Shown.Sampled) + ")";
}

struct TFigures {
    TRace Race;
    TStart Start;
    TStart LargeStart;
    // Pimzel without its sound module: the memory of the first frame alone, since the sound
    // worker starts loading the module the moment the window is on screen, while it is measured.
    TStart QuietStart;
    TStart QuietLargeStart;
};

// A copy of the program with its modules but the sound module, in a folder of its own.
class TQuietCopy {
public:
    explicit TQuietCopy(const std::string& Original)
        : FProgram(CopyPimzelTo(FFolder.Path(), Original)) {
        std::filesystem::remove(FFolder.Path() / "pimzel-sound.so");
    }
    const std::string& Program() const { return FProgram; }

private:
    TTempDir FFolder;
    std::string FProgram;
};

void PrintTable(const TFigures& Floor, const TFigures& Pimzel, const std::string& Program) {
    std::printf("\n%s against the floor: %d motions on Xvfb %dx%d, idle for %lld s after them; "
                "starts also at %dx%d\n\n",
                Program.c_str(), Motions, RaceWidth, RaceHeight,
                static_cast<long long>(IdleTime.count()), LargeWidth, LargeHeight);
    std::printf("| whole program under Xvfb | floor | Pimzel | ratio | target |\n");
    std::printf("|---|---|---|---|---|\n");
    // The labels follow the constants, so that the table says what was run.
    const std::string OfFloods = " (median of " + std::to_string(Floods) + " floods)";
    const std::string OfStarts = " (median of " + std::to_string(Starts) + ")";
    const std::string RaceSize = std::to_string(RaceWidth) + "×" + std::to_string(RaceHeight);
    const std::string LargeSize = std::to_string(LargeWidth) + "×" + std::to_string(LargeHeight);
    const std::string Idle = "idle " + std::to_string(IdleTime.count()) + " s after the flood: ";
    PrintRow("CPU per motion event" + OfFloods, "µs", Floor.Race.CpuPerMotionUs,
             Pimzel.Race.CpuPerMotionUs, "≤ 1.1× floor");
    PrintRow("lag from the last of " + std::to_string(Motions) +
                 " injected motions to its circle on screen" + OfFloods,
             "ms", Floor.Race.Shown.LagMs, Pimzel.Race.Shown.LagMs, "≤ 2 ms");
    PrintRow("sampled positions drawn (" + std::to_string(Floods) + " floods)", Share(Floor.Race),
             Share(Pimzel.Race), "", "all");
    PrintRow("exec to the first full-screen frame, " + RaceSize + OfStarts, "ms",
             Floor.Start.Milliseconds, Pimzel.Start.Milliseconds, "≤ floor + 5 ms");
    PrintRow("exec to the first full-screen frame, " + LargeSize + OfStarts, "ms",
             Floor.LargeStart.Milliseconds, Pimzel.LargeStart.Milliseconds, "≤ floor + 5 ms");
    PrintRow("RSS at the first frame, " + RaceSize + OfStarts, "MiB", Floor.Start.RssMiB,
             Pimzel.Start.RssMiB, "≤ 2× floor");
    PrintRow("RSS at the first frame, " + LargeSize + OfStarts, "MiB", Floor.LargeStart.RssMiB,
             Pimzel.LargeStart.RssMiB, ("≤ 2× floor, as at " + RaceSize).c_str());
    const std::string Quiet = "RSS at the first frame, without the sound module, ";
    PrintRow(Quiet + RaceSize + OfStarts, "MiB", Floor.Start.RssMiB, Pimzel.QuietStart.RssMiB,
             "≤ 2× floor");
    PrintRow(Quiet + LargeSize + OfStarts, "MiB", Floor.LargeStart.RssMiB,
             Pimzel.QuietLargeStart.RssMiB, ("≤ 2× floor, as at " + RaceSize).c_str());
    PrintRow("peak RSS after the flood", "MiB", Floor.Race.PeakRssMiB, Pimzel.Race.PeakRssMiB, "");
    PrintRow(Idle + "CPU time, all threads", "ms", Floor.Race.Idle.CpuMs, Pimzel.Race.Idle.CpuMs,
             "0");
    PrintRow(Idle + "context switches, all threads",
             std::to_string(Floor.Race.Idle.ContextSwitches),
             std::to_string(Pimzel.Race.Idle.ContextSwitches), "", "0");
}

void RunSoak(TSession& Server, const std::string& Program, int SoakMotions, int PressesPerButton) {
    const auto [CornerX, CornerY] = Corner(Server);
    Server.MoveTo(CornerX, CornerY);
    TPimzel Pimzel(Server, {}, Program);
    const std::string Shown = Pimzel.WaitUntilShown();
    if (!Shown.empty()) {
        throw std::runtime_error("soak: " + Shown);
    }
    const TSoakFigures Figures = Soak(Server, Pimzel, SoakMotions, PressesPerButton);
    Server.Key("F4", {"Alt_L"});
    const std::optional<int> ExitStatus = Pimzel.Process().WaitForExit(10s);
    std::printf(
        "\nsoak: %d motions, %d presses of each button (sound silent: no server, no device)\n",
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

int main(int Count, char** Arguments) {
    try {
        const std::string Program = Count > 1 ? Arguments[1] : PimzelExecutable();
        const TContender Floor{"floor", FLOOR_EXECUTABLE};
        const TContender Pimzel{"pimzel", Program};
        const TQuietCopy QuietCopy(Program);
        const TContender Quiet{"pimzel without sound", QuietCopy.Program()};
        TFigures FloorFigures;
        TFigures PimzelFigures;
        {
            TXServer Large(LargeWidth, LargeHeight);
            std::tie(FloorFigures.LargeStart, PimzelFigures.LargeStart) =
                MeasureStarts(Large, Floor, Pimzel);
            PimzelFigures.QuietLargeStart = MeasureStarts(Large, Floor, Quiet).second;
        }
        TSession Server(RaceWidth, RaceHeight);
        std::tie(FloorFigures.Start, PimzelFigures.Start) = MeasureStarts(Server, Floor, Pimzel);
        PimzelFigures.QuietStart = MeasureStarts(Server, Floor, Quiet).second;
        std::tie(FloorFigures.Race, PimzelFigures.Race) = MeasureRaces(Server, Floor, Pimzel);
        PrintTable(FloorFigures, PimzelFigures, Program);
        std::fflush(stdout);
        RunSoak(Server, Program, 1'000'000, 10'000);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "ScreenBench: %s\n", Error.what());
        return 1;
    }
    return 0;
}
