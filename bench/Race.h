#pragma once

// What a race of Pimzel against a floor client needs, whatever the window system: the grid of
// spots a flood visits, the clock, what the kernel counts for a process, and the table's rows.

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

// Motions positions over Spots: the first spots are visited twice, the second time before the one
// pass over all of them, so the last motion and the sample (the spots from Repeated() on) land
// on fresh spots.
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

// Sums a number over every thread of Pid, read by Read from the thread's folder in /proc.
template <class Number, class Reader> Number OverThreads(pid_t Pid, Reader&& Read) {
    Number Total{};
    const std::filesystem::path Tasks = "/proc/" + std::to_string(Pid) + "/task";
    for (const auto& Task : std::filesystem::directory_iterator(Tasks)) {
        Total += Read(Task.path());
    }
    return Total;
}

// Every thread's time on a CPU, in seconds, to the nanosecond (the scheduler's own count; the
// clock ticks of /proc/PID/stat are too coarse for a few microseconds a motion).
inline double CpuSeconds(pid_t Pid) {
    return OverThreads<double>(Pid, [](const std::filesystem::path& Task) {
        std::ifstream Schedule(Task / "schedstat");
        long long Nanoseconds = 0;
        Schedule >> Nanoseconds;
        return static_cast<double>(Nanoseconds) * 1e-9;
    });
}

// Every thread's context switches: each is a wakeup.
inline long ContextSwitches(pid_t Pid) {
    return OverThreads<long>(Pid, [](const std::filesystem::path& Task) {
        std::ifstream Counts(Task / "status");
        long Switches = 0;
        for (std::string Line; std::getline(Counts, Line);) {
            if (Line.find("ctxt_switches:") != std::string::npos) {
                Switches += std::stol(Line.substr(Line.find(':') + 1));
            }
        }
        return Switches;
    });
}

inline void PrintRow(const char* Figure, double Floor, double Pimzel, const char* Target) {
    std::printf("%-34s %10.2f %10.2f %7.2fx   %s\n", Figure, Floor, Pimzel,
                Floor > 0 ? Pimzel / Floor : 0.0, Target);
}

} // namespace race
