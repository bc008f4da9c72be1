#include "platform/backends/x11/Pointer.h"

#include "platform/input/PointerShift.h"

namespace {

using namespace std::chrono_literals;

// How long the pointer's entering a window waits for a window manager to put the window in its
// place; managers tried place a window in well under that.
constexpr auto PlaceWait = 500ms;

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

} // namespace

TX11Pointer::TX11Pointer(const TX11Keyboard& Keyboard, const TX11Windows& Windows)
    : FKeyboard(Keyboard), FWindows(Windows) {}

bool TX11Pointer::Translate(const XEvent& Event, TWindowEvent& Out) {
    switch (Event.type) {
    case MotionNotify:
        // A motion says where the pointer is itself; an entering still waiting says no more.
        if (FEnter && FEnter->Target == Event.xmotion.window) {
            FEnter.reset();
        }
        Out = Movement(Event.xmotion.window, Event.xmotion.time, Event.xmotion.state,
                       Event.xmotion.x, Event.xmotion.y);
        return true;
    case EnterNotify:
        return Entered(Event.xcrossing, Out);
    case ButtonPress:
    case ButtonRelease:
        return TranslateButton(Event.xbutton, Out);
    default:
        return false;
    }
}

// The pointer comes to lie over the window without moving (the window appears under it, or one
// over it goes). That counts as a movement to where it now is, so that its circle shows there
// too. A window manager may still move the window after that (fluxbox places a full-screen
// window after the pointer has entered it), and a circle drawn before would move with it: the
// movement waits for the window's place, and is drawn where the pointer lies on the screen.
bool TX11Pointer::Entered(const XCrossingEvent& Event, TWindowEvent& Out) {
    if (Event.mode != NotifyNormal) {
        return false;
    }
    FEnter = TEnter{Event.window, Event.time,   Event.state,
                    Event.x_root, Event.y_root, std::chrono::steady_clock::now() + PlaceWait};
    return WindowMoved(Event.window, Out);
}

bool TX11Pointer::WindowMoved(Window Moved, TWindowEvent& Out) {
    if (!FEnter || FEnter->Target != Moved) {
        return false;
    }
    const TX11TopLevel* Target = FWindows.Find(Moved);
    if (Target != nullptr && !Target->Placed()) {
        return false;
    }
    return EnterAsMovement(Out);
}

std::optional<std::chrono::steady_clock::time_point> TX11Pointer::EnterDueAt() const {
    return FEnter ? std::optional(FEnter->GiveUpAt) : std::nullopt;
}

bool TX11Pointer::TakeOverdueEnter(TWindowEvent& Out) {
    return FEnter && FEnter->GiveUpAt <= std::chrono::steady_clock::now() && EnterAsMovement(Out);
}

bool TX11Pointer::EnterAsMovement(TWindowEvent& Out) {
    const TEnter Enter = *FEnter;
    FEnter.reset();
    const TX11TopLevel* Target = FWindows.Find(Enter.Target);
    const std::optional<std::pair<int, int>> Origin =
        Target != nullptr ? Target->RootOrigin() : std::nullopt;
    if (!Origin) {
        return false;
    }
    Out = Movement(Enter.Target, Enter.At, Enter.State, Enter.RootX - Origin->first,
                   Enter.RootY - Origin->second);
    return true;
}

TWindowEvent TX11Pointer::Movement(Window Target, Time At, unsigned State, int X, int Y) const {
    const auto [LogicalX, LogicalY] = LogicalPosition(FWindows, Target, X, Y);
    return {.Kind = TWindowEventKind::MouseMove,
            .Window = static_cast<TWindowId>(Target),
            .Time = static_cast<TEventTime>(At),
            .Shift = FKeyboard.Shift(State),
            .X = LogicalX,
            .Y = LogicalY};
}

// The server's state mask is the one from before the event; the layer's rule says what a press
// or a release carries.
bool TX11Pointer::TranslateButton(const XButtonEvent& Event, TWindowEvent& Out) {
    const std::optional<TMouseButton> Button = ButtonFor(Event.button);
    if (!Button) {
        return false;
    }
    const auto [X, Y] = LogicalPosition(FWindows, Event.window, Event.x, Event.y);
    const auto At = static_cast<TEventTime>(Event.time);
    const TWindowEventKind Kind =
        Event.type == ButtonPress ? TWindowEventKind::MouseDown : TWindowEventKind::MouseUp;
    const bool Double =
        Kind == TWindowEventKind::MouseDown && FDoubleClicks.Press(*Button, At, X, Y);
    Out = {.Kind = Kind,
           .Window = static_cast<TWindowId>(Event.window),
           .Time = At,
           .Shift = PointerShift(Kind, *Button, ButtonsHeldIn(Event.state),
                                 FKeyboard.Modifiers(Event.state), Double),
           .X = X,
           .Y = Y,
           .Button = *Button};
    return true;
}
