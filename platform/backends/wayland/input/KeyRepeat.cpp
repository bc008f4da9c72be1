/*
 * Counts the repeats of a held key with a monotonic timerfd. Start arms it with the delay and then
 * the interval, Due reads how often it expired and moves the compositor-time stamp of the next
 * repeat on, and Stop or a rate of 0 disarms it.
 */
#include "platform/backends/wayland/input/KeyRepeat.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/core/PlatformError.h"

TWlKeyRepeat::TWlKeyRepeat() {
    FFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (FFd < 0) {
        throw EPlatformError(std::string("cannot make the key repeat timer: ") +
                             std::strerror(errno));
    }
}

TWlKeyRepeat::~TWlKeyRepeat() {
    close(FFd);
}

void TWlKeyRepeat::SetRate(std::int32_t Rate, std::int32_t Delay) {
    FRate = std::max(0, Rate);
    FDelay = std::max(0, Delay);
    if (FRate == 0) {
        Stop();
    }
}

void TWlKeyRepeat::Arm(std::int64_t FirstMs, std::int64_t IntervalMs) {
    const auto ToTimespec = [](std::int64_t Ms) {
        return timespec{static_cast<time_t>(Ms / 1000), static_cast<long>(Ms % 1000 * 1000000)};
    };
    itimerspec Spec{ToTimespec(IntervalMs), ToTimespec(FirstMs)};
    // A zero first expiry would disarm the timer, yet the first repeat of a delay of 0 is due at
    // once.
    if (FirstMs == 0 && IntervalMs != 0) {
        Spec.it_value.tv_nsec = 1;
    }
    timerfd_settime(FFd, 0, &Spec, nullptr);
}

void TWlKeyRepeat::Start(std::uint32_t Key, std::uint32_t Time) {
    if (FRate == 0) {
        return;
    }
    FKey = Key;
    FActive = true;
    FNextTime = Time + static_cast<std::uint32_t>(FDelay);
    Arm(FDelay, Interval());
}

std::uint32_t TWlKeyRepeat::Interval() const {
    // Whole milliseconds, at least 1: a rate of 30 gives 33.
    return static_cast<std::uint32_t>(std::max(1, 1000 / std::max(1, FRate)));
}

void TWlKeyRepeat::Stop() {
    FActive = false;
    Arm(0, 0);
}

std::uint32_t TWlKeyRepeat::Due(std::uint32_t Limit, std::uint32_t& FirstTime) {
    std::uint64_t Expirations = 0;
    // The descriptor does not block: with nothing expired the read fails and FirstTime is left
    // alone.
    if (read(FFd, &Expirations, sizeof Expirations) != sizeof Expirations || !FActive) {
        return 0;
    }
    FirstTime = FNextTime;
    // All expirations move the time on, even those beyond Limit: at 25 a second, 10 expired with a
    // Limit of 8 return 8 but add 400 ms.
    FNextTime += static_cast<std::uint32_t>(Expirations) * Interval();
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(Expirations, Limit));
}
