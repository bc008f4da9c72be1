#pragma once

#include <cstdint>

#include "platform/input/Events.h"
#include "platform/input/WindowEvent.h"

// The mouse buttons held, one bit for each TMouseButton.
using TButtonSet = std::uint8_t;

constexpr TButtonSet ButtonBit(TMouseButton Button) {
    return static_cast<TButtonSet>(1u << Button);
}

// The buttons held once a pointer event of Kind (MouseMove, MouseDown, MouseUp) for Button has
// happened, given those held before it: a press adds its button, a release takes it away.
TButtonSet ButtonsAfter(TWindowEventKind Kind, TMouseButton Button, TButtonSet HeldBefore);

// Modifiers with the left, right and middle buttons of Held. A shift state has no place for the
// side buttons, so they show in none.
TShiftState WithButtons(TShiftState Modifiers, TButtonSet Held);

// The shift state a pointer event carries, one rule for every window system: the modifier keys,
// the buttons held once the event has happened (so a press's own button is in it, a release's is
// not), and ssDouble on the press that completes a double click.
TShiftState PointerShift(TWindowEventKind Kind, TMouseButton Button, TButtonSet HeldBefore,
                         TShiftState Modifiers, bool Double = false);
