/*
 * Turns the seat's pointer events into mouse events for the surface under the pointer. The
 * listener keeps position, time and held buttons up to date and hands each event to Queue, which
 * adds the position and shift state and stores it with its surface; EndFrame then gives the batch
 * to the sink in order. Where the interface is too old for frame events, Queue ends the frame
 * itself after each event.
 */
#include "platform/backends/wayland/input/Pointer.h"

#include <linux/input-event-codes.h>

#include <cstdlib>
#include <optional>

#include "platform/backends/wayland/Cursor.h"
#include "platform/backends/wayland/Listeners.h"
#include "platform/backends/wayland/input/Keyboard.h"
#include "platform/input/PointerShift.h"

namespace {

// Codes other than these five give nullopt, and the button handler then drops the event before any
// state changes.
std::optional<TMouseButton> ButtonFromCode(std::uint32_t Code) {
    switch (Code) {
    case BTN_LEFT:
        return mbLeft;
    case BTN_RIGHT:
        return mbRight;
    case BTN_MIDDLE:
        return mbMiddle;
    case BTN_SIDE:
        return mbExtra1;
    case BTN_EXTRA:
        return mbExtra2;
    default:
        return std::nullopt;
    }
}

int ToPixels(wl_fixed_t Value) {
    // wl_fixed_t counts 256ths and the fraction is cut off: a raw 640, which is 2.5, becomes 2.
    // The result is in the surface's logical units, not in buffer pixels.
    return wl_fixed_to_int(Value);
}

} // namespace

const wl_pointer_listener TWlPointer::Listener = {
    .enter =
        [](void* Data, wl_pointer* Pointer, std::uint32_t Serial, wl_surface* Surface, wl_fixed_t X,
           wl_fixed_t Y) {
            Guarded([&] {
                auto* Self = static_cast<TWlPointer*>(Data);
                // The protocol leaves the cursor image undefined on enter, and setting it takes
                // this event's serial.
                if (Self->FCursor != nullptr) {
                    Self->FCursor->Show(Pointer, Serial);
                }
                Self->FSurface = Surface;
                Self->FX = ToPixels(X);
                Self->FY = ToPixels(Y);
                // The pointer comes to lie over the surface, moved or not (it appears under a
                // pointer at rest, where cage sends no motion after): a movement to where it is.
                // The enter has no time of its own; the pointer's last one stands for it.
                TWindowEvent Event;
                Event.Kind = TWindowEventKind::MouseMove;
                Event.Time = Self->FTime;
                Self->Queue(Event, false);
            });
        },
    .leave =
        [](void* Data, wl_pointer*, std::uint32_t, wl_surface*) {
            auto* Self = static_cast<TWlPointer*>(Data);
            // From here Queue drops events until the next enter, while those already queued keep
            // their own surface. The buttons are forgotten so that one held on leaving does not
            // show in the shift state after the next enter.
            Self->FSurface = nullptr;
            Self->FButtons = 0;
        },
    .motion =
        [](void* Data, wl_pointer*, std::uint32_t Time, wl_fixed_t X, wl_fixed_t Y) {
            Guarded([&] {
                auto* Self = static_cast<TWlPointer*>(Data);
                Self->FX = ToPixels(X);
                Self->FY = ToPixels(Y);
                Self->FTime = Time;
                TWindowEvent Event;
                Event.Kind = TWindowEventKind::MouseMove;
                Event.Time = Time;
                Self->Queue(Event, false);
            });
        },
    .button =
        [](void* Data, wl_pointer*, std::uint32_t, std::uint32_t Time, std::uint32_t Code,
           std::uint32_t State) {
            Guarded([&] {
                auto* Self = static_cast<TWlPointer*>(Data);
                const std::optional<TMouseButton> Button = ButtonFromCode(Code);
                if (!Button) {
                    return;
                }
                Self->FTime = Time;
                TWindowEvent Event;
                Event.Time = Time;
                Event.Button = *Button;
                Event.Kind = State == WL_POINTER_BUTTON_STATE_PRESSED ? TWindowEventKind::MouseDown
                                                                      : TWindowEventKind::MouseUp;
                // Only presses reach the double-click detection, as the && stops at a release.
                const bool Double = Event.Kind == TWindowEventKind::MouseDown &&
                                    Self->FDoubleClicks.Press(*Button, Time, Self->FX, Self->FY);
                Self->Queue(Event, Double);
                // Updated after queueing, so that PointerShift gets the buttons held before this
                // press or release.
                Self->FButtons = ButtonsAfter(Event.Kind, *Button, Self->FButtons);
            });
        },
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void* Data,
                wl_pointer*) { Guarded([&] { static_cast<TWlPointer*>(Data)->EndFrame(); }); },
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

TWlPointer::TWlPointer(wl_pointer* Handle, const TWlKeyboard* Keyboard, TWlCursor* Cursor)
    : FHandle(Handle), FKeyboard(Keyboard), FCursor(Cursor) {
    FFramed = wl_pointer_get_version(Handle) >= WL_POINTER_FRAME_SINCE_VERSION;
    wl_pointer_add_listener(Handle, &Listener, this);
}

TWlPointer::~TWlPointer() {
    if (wl_pointer_get_version(FHandle) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(FHandle);
    } else {
        wl_pointer_destroy(FHandle);
    }
}

void TWlPointer::Queue(TWindowEvent Event, bool Double) {
    if (FSurface == nullptr) {
        return;
    }
    Event.X = FX;
    Event.Y = FY;
    // The modifiers are read now and not at delivery, so one that changes before the frame ends
    // does not alter this event.
    Event.Shift =
        PointerShift(Event.Kind, Event.Button, FButtons,
                     FKeyboard != nullptr ? FKeyboard->Modifiers() : TShiftState{}, Double);
    FFrame.push_back({FSurface, Event});
    if (!FFramed) {
        EndFrame();
    }
}

void TWlPointer::EndFrame() {
    // Without a sink the frame's events are dropped, not kept for one set later.
    if (FSink != nullptr) {
        for (const auto& [Surface, Event] : FFrame) {
            FSink->Deliver(Surface, Event);
        }
    }
    FFrame.clear();
}
