#pragma once

// What a race of Pimzel against a floor client needs, whatever the window system: the grid of
// spots a flood visits and what the screen showed of it, the clock, what a program costs while
// nothing happens, and the table's rows.

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/XSession.h"

namespace race {

using TClock = std::chrono::steady_clock;

inline double MillisecondsSince(TClock::time_point Start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

struct TContender {
    const char* Name;
    std::string Executable;
};

// Spots 12 pixels apart across and 11 down: no circle reaches another's centre, so a centre
// shows white exactly when its own motion was drawn.
inline std::vector<std::pair<int, int>> Grid(int Width, int Height) {
    std::vector<std::pair<int, int>> Spots;
    for (int Y = 11; Y < Height - 10; Y += 11) {
        for (int X = 12; X < Width - 10; X += 12) {
            Spots.emplace_back(X, Y);
        }
    }
    return Spots;
}

// The positions of a flood's motions over Spots: the first spots are visited twice, the second
// time before the one pass over all of them, so that the last motion and the sample (the spots
// from Repeated on) land on fresh spots.
struct TFlood {
    std::vector<std::pair<int, int>> Spots;
    std::size_t Repeated = 0;
    std::vector<std::pair<int, int>> Positions;

    TFlood(std::vector<std::pair<int, int>> Grid, std::size_t Motions)
        : Spots(std::move(Grid)), Repeated(Motions - Spots.size()),
          Positions(Spots.begin(), Spots.begin() + static_cast<std::ptrdiff_t>(Repeated)) {
        Positions.insert(Positions.end(), Spots.begin(), Spots.end());
    }
};

// What the screen showed of a flood: from its injection to its last motion drawn, and how many
// of the spots visited once (the sample) were drawn.
struct TFloodShown {
    double LagMs = 0;
    int Drawn = 0;
    int Sampled = 0;
};

// Injects Flood, as fast as the server takes it or at PerSecond motions a second, and waits until
// its last motion is on the screen. A contender whose Process ends meanwhile fails the race with
// what Log says.
inline TFloodShown ShowFlood(TXServer& Server, const TFlood& Flood, const TContender& Contender,
                             TChild& Process, const std::function<std::string()>& Log,
                             int PerSecond = 0) {
    TFloodShown Shown;
    if (PerSecond > 0) {
        Server.Trail(Flood.Positions, PerSecond);
    } else {
        Server.Flood(Flood.Positions);
    }
    const TClock::time_point Injected = TClock::now();
    const auto [LastX, LastY] = Flood.Positions.back();
    while (!(Server.PixelAt(LastX, LastY) == clWhite)) {
        if (!Process.Running()) {
            throw std::runtime_error(std::string(Contender.Name) +
                                     " ended during the flood: " + Log());
        }
        if (MillisecondsSince(Injected) > 60'000) {
            throw std::runtime_error(std::string(Contender.Name) + " never drew the last motion");
        }
    }
    Shown.LagMs = MillisecondsSince(Injected);
    const std::vector<TColor> Screen = Server.Screen();
    for (std::size_t I = Flood.Repeated; I < Flood.Spots.size(); ++I) {
        const auto [X, Y] = Flood.Spots[I];
        ++Shown.Sampled;
        Shown.Drawn += Screen[static_cast<std::size_t>(Y * Server.Width() + X)] == clWhite;
    }
    return Shown;
}

// Milliseconds from Exec, when Contender's Process was started, to its first frame, which Shown
// tells; as tight a poll as the screen reads allow.
inline double MillisecondsToFirstFrame(const TContender& Contender, TChild& Process,
                                       TClock::time_point Exec,
                                       const std::function<bool()>& Shown) {
    while (!Shown()) {
        if (!Process.Running() || MillisecondsSince(Exec) > 10'000) {
            throw std::runtime_error(std::string(Contender.Name) + " did not show");
        }
    }
    return MillisecondsSince(Exec);
}

// What Pid costs over Time while nothing happens: time on a CPU, all threads, and context
// switches, each a wakeup.
struct TIdleCost {
    double CpuMs = 0;
    long long ContextSwitches = 0;
};

inline TIdleCost IdleCost(pid_t Pid, std::chrono::milliseconds Time) {
    const TProcessStats From = ReadProcessStats(Pid);
    std::this_thread::sleep_for(Time);
    const TProcessStats To = ReadProcessStats(Pid);
    return {(To.RunSeconds - From.RunSeconds) * 1e3, To.ContextSwitches - From.ContextSwitches};
}

inline void PrintRow(const char* Figure, double Floor, double Pimzel, const char* Target) {
    std::printf("%-34s %10.2f %10.2f %7.2fx   %s\n", Figure, Floor, Pimzel,
                Floor > 0 ? Pimzel / Floor : 0.0, Target);
}

} // namespace race
