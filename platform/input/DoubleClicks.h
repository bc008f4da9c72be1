#pragma once

#include <optional>

#include "platform/input/Events.h"
#include "platform/input/WindowEvent.h"

// Tells a double click from two clicks, as window systems that report only single presses need:
// a second press of the same button soon after the first and near it. A third press begins the
// next pair.
class TDoubleClicks {
public:
    // The values desktops start with.
    static constexpr TEventTime Interval = 500; // ms
    static constexpr int Distance = 4;          // px either way

    // Call for every press, in order: whether this one completes a double click.
    bool Press(TMouseButton Button, TEventTime Time, int X, int Y);

private:
    struct TPress {
        TMouseButton Button;
        TEventTime Time;
        int X;
        int Y;
    };
    std::optional<TPress> FFirst;
};
