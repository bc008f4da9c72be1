#include "platform/x11/Pointer.h"

#include <optional>

namespace {

// X's buttons: 1 left, 2 middle, 3 right, 4 to 7 the wheel (not presses: ignored), 8 and 9 the
// side buttons.
std::optional<TMouseButton> ButtonFor(unsigned Button) {
    switch (Button) {
    case Button1:
        return mbLeft;
    case Button2:
        return mbMiddle;
    case Button3:
        return mbRight;
    case 8:
        return mbExtra1;
    case 9:
        return mbExtra2;
    default:
        return std::nullopt;
    }
}

TShiftStateItem HeldFor(TMouseButton Button) {
    switch (Button) {
    case mbRight:
        return ssRight;
    case mbMiddle:
        return ssMiddle;
    default:
        return ssLeft;
    }
}

} // namespace

TX11Pointer::TX11Pointer(const TX11Keyboard& Keyboard, const TX11Windows& Windows)
    : FKeyboard(Keyboard), FWindows(Windows) {}

bool TX11Pointer::Translate(const XEvent& Event, TWindowEvent& Out) {
    switch (Event.type) {
    case MotionNotify:
        Out = MovedTo(Event.xmotion);
        return true;
    case EnterNotify:
        // The pointer comes to lie over the window without moving (the window appears under it,
        // or one over it goes). That counts as a movement to where it now is, so that its circle
        // shows there too.
        if (Event.xcrossing.mode != NotifyNormal) {
            return false;
        }
        Out = MovedTo(Event.xcrossing);
        return true;
    case ButtonPress:
    case ButtonRelease:
        return TranslateButton(Event.xbutton, Out);
    default:
        return false;
    }
}

// A motion and a crossing both say where the pointer is now.
template <class PointerEvent> TWindowEvent TX11Pointer::MovedTo(const PointerEvent& Event) const {
    const auto [X, Y] = LogicalPosition(FWindows, Event.window, Event.x, Event.y);
    return {.Kind = TWindowEventKind::MouseMove,
            .Window = static_cast<TWindowId>(Event.window),
            .Time = static_cast<TEventTime>(Event.time),
            .Shift = FKeyboard.Shift(Event.state),
            .X = X,
            .Y = Y};
}

bool TX11Pointer::TranslateButton(const XButtonEvent& Event, TWindowEvent& Out) {
    const std::optional<TMouseButton> Button = ButtonFor(Event.button);
    if (!Button) {
        return false;
    }
    const auto [X, Y] = LogicalPosition(FWindows, Event.window, Event.x, Event.y);
    if (Event.type == ButtonRelease) {
        Out = {.Kind = TWindowEventKind::MouseUp,
               .Window = static_cast<TWindowId>(Event.window),
               .Time = static_cast<TEventTime>(Event.time),
               .Shift = FKeyboard.Shift(Event.state),
               .X = X,
               .Y = Y,
               .Button = *Button};
        return true;
    }
    TShiftState Shift = FKeyboard.Shift(Event.state);
    Shift << HeldFor(*Button);
    const auto PressedAt = static_cast<TEventTime>(Event.time);
    if (FDoubleClicks.Press(*Button, PressedAt, X, Y)) {
        Shift << ssDouble;
    }
    Out = {.Kind = TWindowEventKind::MouseDown,
           .Window = static_cast<TWindowId>(Event.window),
           .Time = PressedAt,
           .Shift = Shift,
           .X = X,
           .Y = Y,
           .Button = *Button};
    return true;
}
