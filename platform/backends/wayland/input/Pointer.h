#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/backends/wayland/input/InputSink.h"
#include "platform/input/DoubleClicks.h"
#include "platform/input/PointerShift.h"

class TWlCursor;
class TWlKeyboard;

// The seat's pointer gives the layer one MouseMove for every motion and one MouseDown for each
// press of a button we know, in the compositor's order and grouped as its frames group them.
class TWlPointer {
public:
    // Cursor (may be null) is shown over our surfaces.
    TWlPointer(wl_pointer* Handle, const TWlKeyboard* Keyboard, TWlCursor* Cursor);
    ~TWlPointer();
    TWlPointer(const TWlPointer&) = delete;
    TWlPointer& operator=(const TWlPointer&) = delete;

    void SetSink(TWlInputSink* Sink) { FSink = Sink; }

private:
    static const wl_pointer_listener Listener;
    void Queue(TWindowEvent Event, bool Double);
    void EndFrame();

    wl_pointer* FHandle;
    const TWlKeyboard* FKeyboard;
    TWlCursor* FCursor;
    TWlInputSink* FSink = nullptr;
    wl_surface* FSurface = nullptr;
    int FX = 0;
    int FY = 0;
    // The buttons held, one bit for each TMouseButton.
    TButtonSet FButtons = 0;
    // The compositor's time of the pointer's last motion or button.
    TEventTime FTime = 0;
    // Wayland reports single presses only.
    TDoubleClicks FDoubleClicks;
    // The events of the frame being received wait here until its end.
    bool FFramed = false;
    std::vector<std::pair<wl_surface*, TWindowEvent>> FFrame;
};
