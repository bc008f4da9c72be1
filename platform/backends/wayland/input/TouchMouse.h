#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/backends/wayland/input/InputSink.h"
#include "platform/input/DoubleClicks.h"
#include "platform/input/PointerShift.h"

// A touch screen drives the program as a mouse, as desktops without touch of their own let it:
// the first finger down moves the pointer there and presses the left button, its motions move
// it, its lift lets go. Other fingers, while that one is down, do nothing. Events are grouped as
// the compositor's frames group them.
class TWlTouchMouse {
public:
    void SetSink(TWlInputSink* Sink) { FSink = Sink; }

    // X and Y are in the surface's pixels; Modifiers are the keyboard's at the time.
    void Down(wl_surface* Surface, TEventTime Time, std::int32_t Finger, int X, int Y,
              TShiftState Modifiers);
    void Motion(TEventTime Time, std::int32_t Finger, int X, int Y, TShiftState Modifiers);
    void Up(TEventTime Time, std::int32_t Finger);
    void Frame();
    // The compositor took the touch for itself (a gesture of its own): the button is let go
    // where it clicks nothing, and nothing else happens.
    void Cancel();

private:
    // Lets go of the left button on Surface; where Surface is null, the release clicks nothing.
    void Release(wl_surface* Surface, TEventTime Time);
    void Queue(TWindowEventKind Kind, TEventTime Time, TShiftState Modifiers, bool Double = false);

    TWlInputSink* FSink = nullptr;
    // The finger that drives the pointer, while it is down, and the surface it came down on.
    std::optional<std::int32_t> FFinger;
    wl_surface* FSurface = nullptr;
    int FX = 0;
    int FY = 0;
    // The left button, while the finger holds it down.
    TButtonSet FHeld = 0;
    // Two taps in a row are a double click, as two clicks are.
    TDoubleClicks FDoubleClicks;
    std::vector<std::pair<wl_surface*, TWindowEvent>> FFrame;
};
