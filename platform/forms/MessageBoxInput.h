#pragma once

#include "platform/input/Events.h"

// When keys and the pointer close the message box: only a fresh press of Return, Space or
// Escape, or the close command Alt+F4 (a key held since before the box only repeats), and only a
// click that both starts and ends on the button.
class TMessageBoxInput {
public:
    static bool KeyCloses(Word Key, TShiftState Shift, bool Repeat);

    // The primary pointer button.
    void PointerPressed(bool OnButton);
    void PointerMoved(bool OnButton);
    // True if this release closes the box.
    bool PointerReleased(bool OnButton);

    bool ButtonLooksPressed() const { return FPointerHeld && FPointerOnButton; }

private:
    bool FPointerHeld = false;
    bool FPointerOnButton = false;
};
