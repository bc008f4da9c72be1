#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/DoubleClicks.h"
#include "platform/wayland/InputSink.h"

class TCursor;
class TKeyboard;

// The seat's pointer: every motion is one MouseMove, each press of a button we know one
// MouseDown, in the compositor's order and grouped as its frames group them.
class TPointer {
public:
    // Cursor (may be null) is shown over our surfaces.
    TPointer(wl_pointer* Handle, const TKeyboard* Keyboard, TCursor* Cursor);
    ~TPointer();
    TPointer(const TPointer&) = delete;
    TPointer& operator=(const TPointer&) = delete;

    void SetSink(TInputSink* Sink) { FSink = Sink; }
    // Where the pointer is, in the surface it is on (null if none).
    wl_surface* Surface() const { return FSurface; }

private:
    static const wl_pointer_listener Listener;
    void Queue(TWindowEvent Event, bool Double);
    void EndFrame();
    TShiftState Shift() const;

    wl_pointer* FHandle;
    const TKeyboard* FKeyboard;
    TCursor* FCursor;
    TInputSink* FSink = nullptr;
    wl_surface* FSurface = nullptr;
    int FX = 0;
    int FY = 0;
    // Buttons held, as bits by TMouseButton.
    unsigned FButtons = 0;
    // Wayland reports single presses only.
    TDoubleClicks FDoubleClicks;
    // Events of the frame being received; delivered at its end.
    bool FFramed = false;
    std::vector<std::pair<wl_surface*, TWindowEvent>> FFrame;
};
