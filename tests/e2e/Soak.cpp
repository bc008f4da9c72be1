#include "Soak.h"

#include <algorithm>
#include <thread>

namespace {

// A path over the left half that never stays on one spot, so every step is a movement.
std::vector<std::pair<int, int>> Path(int Count, int Start) {
    std::vector<std::pair<int, int>> Positions;
    Positions.reserve(static_cast<std::size_t>(Count));
    for (int I = Start; I < Start + Count; ++I) {
        Positions.emplace_back(10 + I * 37 % 900, 10 + I * 53 % 700);
    }
    return Positions;
}

// Moves and presses at the pace of the fastest mice, 8000 reports a second: a flood past what
// the program can take would measure the backlog, which the benchmarks' race does. The presses
// are spread evenly over the movements, the three buttons in turn.
void Exercise(TXServer& Server, int Motions, int PressesPerButton) {
    constexpr int MotionsPerTick = 8;
    constexpr auto Tick = 1ms;
    const int Presses = 3 * PressesPerButton;
    const int Stretch = std::max(1, Motions / std::max(1, Presses));
    auto Next = std::chrono::steady_clock::now();
    int Press = 0;
    for (int Done = 0; Done < Motions;) {
        const int Count = std::min(MotionsPerTick, Motions - Done);
        Server.Flood(Path(Count, Done));
        Done += Count;
        for (const int Due = std::min(Presses, Done / Stretch); Press < Due; ++Press) {
            Server.Click(static_cast<unsigned>(Press % 3 + 1));
        }
        Next += Tick;
        std::this_thread::sleep_until(Next);
    }
    for (; Press < Presses; ++Press) {
        Server.Click(static_cast<unsigned>(Press % 3 + 1));
    }
}

// Events are handled in order: once a circle at a spot nothing else touches shows, everything
// before it was handled.
bool DrawsAt(TXServer& Server, int X, int Y) {
    Server.MoveTo(X, Y);
    return WaitFor([&] { return Server.PixelAt(X, Y) == clWhite; }, 120s);
}

// The figures once the program is at rest: the sound output stays open, with its threads and
// files, until a while after the last press's sound ends, so a reading taken while one plays
// would not compare with one taken after. Two readings a second apart that agree are at rest.
TProcessStats StatsAtRest(pid_t Pid) {
    TProcessStats Last = ReadProcessStats(Pid);
    for (int Tries = 0; Tries < 30; ++Tries) {
        std::this_thread::sleep_for(1s);
        const TProcessStats Now = ReadProcessStats(Pid);
        if (Now.Threads == Last.Threads && Now.OpenFiles == Last.OpenFiles) {
            return Now;
        }
        Last = Now;
    }
    return Last;
}

} // namespace

TSoakFigures Soak(TXServer& Server, TPimzel& Pimzel, int Motions, int PressesPerButton) {
    TSoakFigures Figures;
    Exercise(Server, std::max(1, Motions / 10), std::max(1, PressesPerButton / 10));
    if (!DrawsAt(Server, 1200, 300)) {
        return Figures;
    }
    Figures.Before = StatsAtRest(Pimzel.Process().Pid());
    Exercise(Server, Motions, PressesPerButton);
    Figures.StillDraws = DrawsAt(Server, 1500, 700);
    Figures.After = StatsAtRest(Pimzel.Process().Pid());
    return Figures;
}
