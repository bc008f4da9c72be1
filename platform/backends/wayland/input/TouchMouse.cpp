/*
 * Follows one finger at a time and turns it into left-button mouse events. Presses and motions
 * wait in FFrame until the compositor ends the frame, while a release goes straight to the sink
 * after whatever waits. FHeld carries the button's state from one event to the next.
 */
#include "platform/backends/wayland/input/TouchMouse.h"

#include "platform/input/PointerShift.h"

void TWlTouchMouse::Down(wl_surface* Surface, TEventTime Time, std::int32_t Finger, int X, int Y,
                         TShiftState Modifiers) {
    if (FFinger) {
        return;
    }
    FFinger = Finger;
    FSurface = Surface;
    FX = X;
    FY = Y;
    Queue(TWindowEventKind::MouseMove, Time, Modifiers);
    // The move is queued first, so the pointer is already at the spot when the press comes.
    Queue(TWindowEventKind::MouseDown, Time, Modifiers, FDoubleClicks.Press(mbLeft, Time, FX, FY));
}

void TWlTouchMouse::Motion(TEventTime Time, std::int32_t Finger, int X, int Y,
                           TShiftState Modifiers) {
    // An empty FFinger equals no finger, so motions after a cancel are dropped too.
    if (FFinger != Finger) {
        return;
    }
    FX = X;
    FY = Y;
    Queue(TWindowEventKind::MouseMove, Time, Modifiers);
}

void TWlTouchMouse::Up(TEventTime Time, std::int32_t Finger) {
    if (FFinger != Finger) {
        return;
    }
    FFinger.reset();
    // What came before the lift goes first.
    Frame();
    // Release does not queue, so without the flush above the lift could overtake its own press.
    Release(FSurface, Time);
}

void TWlTouchMouse::Frame() {
    if (FSink != nullptr) {
        for (const auto& [Surface, Event] : FFrame) {
            FSink->Deliver(Surface, Event);
        }
    }
    // With no sink the events are dropped, not saved for a later one.
    FFrame.clear();
}

void TWlTouchMouse::Cancel() {
    if (!FFinger) {
        return;
    }
    FFinger.reset();
    Frame();
    Release(nullptr, 0);
}

void TWlTouchMouse::Release(wl_surface* Surface, TEventTime Time) {
    // The shift state is taken while FHeld still has the button; clearing it first would change
    // what PointerShift is given.
    const TShiftState Shift = PointerShift(TWindowEventKind::MouseUp, mbLeft, FHeld, {});
    FHeld = 0;
    if (FSink != nullptr) {
        FSink->Deliver(Surface, {.Kind = TWindowEventKind::MouseUp,
                                 .Time = Time,
                                 .Shift = Shift,
                                 .X = FX,
                                 .Y = FY,
                                 .Button = mbLeft});
    }
}

// The finger holds the left button from its press to its lift; the pointer's rule says what each
// event carries.
void TWlTouchMouse::Queue(TWindowEventKind Kind, TEventTime Time, TShiftState Modifiers,
                          bool Double) {
    FFrame.push_back({FSurface,
                      {.Kind = Kind,
                       .Time = Time,
                       .Shift = PointerShift(Kind, mbLeft, FHeld, Modifiers, Double),
                       .X = FX,
                       .Y = FY}});
    // Updated only after the event is built, since PointerShift takes the buttons held before it.
    FHeld = ButtonsAfter(Kind, mbLeft, FHeld);
}
