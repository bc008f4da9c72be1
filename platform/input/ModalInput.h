#pragma once

#include <array>
#include <optional>

#include "platform/input/WindowEvent.h"

// Keeps what the user did to the program's windows while a modal box was up from reaching them
// once it is gone: the window system queues that input meanwhile and would hand it all over the
// moment the box returns. The box's closing time decides, so what was queued is dropped however
// it was batched, while what came after is kept.
class TModalInputFilter {
public:
    // A modal box closed at ClosedAt on the window system's clock.
    void ModalEnded(TEventTime ClosedAt) { FClosedAt = ClosedAt; }
    // Whether Event may reach its window: not input given before the last box closed, and not the
    // repeats of a key pressed before (a key held through the box only repeats; its repeats must
    // not open the box again).
    bool Admits(const TWindowEvent& Event);

private:
    bool Before(TEventTime Time) const { return FClosedAt && !HappenedAfter(Time, *FClosedAt); }

    std::optional<TEventTime> FClosedAt;
    // When each key, by its virtual key code, was last freshly pressed; absent while it is up.
    std::array<std::optional<TEventTime>, 256> FPressedAt;
};
