#pragma once

#include <cstdint>

// The key repeat follows the compositor's rate, on a timer that runs only while a key that
// repeats is held.
class TWlKeyRepeat {
public:
    TWlKeyRepeat();
    ~TWlKeyRepeat();
    TWlKeyRepeat(const TWlKeyRepeat&) = delete;
    TWlKeyRepeat& operator=(const TWlKeyRepeat&) = delete;

    // Sets the rate in repeats a second (0: keys do not repeat) and the delay in ms before the
    // first.
    void SetRate(std::int32_t Rate, std::int32_t Delay);
    // Starts repeating Key, which went down at Time (the compositor's ms).
    void Start(std::uint32_t Key, std::uint32_t Time);
    void Stop();
    std::uint32_t Key() const { return FKey; }
    bool Active() const { return FActive; }
    // Returns the compositor's ms between two repeats.
    std::uint32_t Interval() const;

    // Returns the timer to wait on, or -1 if there is none.
    int Fd() const { return FFd; }
    // Reads the timer: how many repeats are due, and the time of the first, at most Limit (the
    // rest are skipped, as the user would not wait for them).
    std::uint32_t Due(std::uint32_t Limit, std::uint32_t& FirstTime);

private:
    void Arm(std::int64_t FirstMs, std::int64_t IntervalMs);

    int FFd = -1;
    std::int32_t FRate = 25;
    std::int32_t FDelay = 600;
    std::uint32_t FKey = 0;
    bool FActive = false;
    // The compositor's time of the next repeat.
    std::uint32_t FNextTime = 0;
};
