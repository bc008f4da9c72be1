/*
 * Holds window events against the last modal box's closing time, remembering fresh key presses so
 * that repeats can be judged by when their key went down.
 */
#include "platform/input/ModalInput.h"

bool TModalInputFilter::Admits(const TWindowEvent& Event) {
    if (!Event.IsInput()) {
        return true;
    }
    const bool Keyed = Event.Key < FPressedAt.size();
    // Codes of 256 and above use this temporary slot, so their presses are not remembered.
    std::optional<TEventTime> Unknown;
    std::optional<TEventTime>& PressedAt = Keyed ? FPressedAt[Event.Key] : Unknown;
    switch (Event.Kind) {
    case TWindowEventKind::KeyUp:
        PressedAt.reset();
        break;
    case TWindowEventKind::KeyDown:
        if (!Event.Repeat) {
            PressedAt = Event.Time;
        } else if (FClosedAt && (!PressedAt || Before(*PressedAt))) {
            // With a box closed at 1000, a repeat at 1200 of a key pressed at 900 stops here,
            // although its own time would pass.
            return false;
        }
        break;
    default:
        break;
    }
    return !Before(Event.Time);
}
