/*
 * Decides which keys close the message box and follows the pointer's press, moves and release to
 * recognise a click on its button.
 */
#include "platform/forms/MessageBoxInput.h"

#include "platform/input/KeyCodes.h"

bool TMessageBoxInput::KeyCloses(Word Key, TShiftState Shift, bool Repeat) {
    if (Repeat) {
        return false;
    }
    return Key == VK_RETURN || Key == VK_SPACE || Key == VK_ESCAPE ||
           (Key == VK_F4 && Shift.Contains(ssAlt));
}

void TMessageBoxInput::PointerPressed(bool OnButton) {
    FPointerHeld = OnButton;
    FPointerOnButton = OnButton;
}

void TMessageBoxInput::PointerMoved(bool OnButton) {
    FPointerOnButton = OnButton;
}

bool TMessageBoxInput::PointerReleased(bool OnButton) {
    // Has to be computed before the held flag is cleared in the next step.
    const bool Clicked = FPointerHeld && OnButton;
    FPointerHeld = false;
    FPointerOnButton = OnButton;
    return Clicked;
}
