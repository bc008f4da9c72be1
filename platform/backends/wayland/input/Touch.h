#pragma once

#include <wayland-client.h>

#include "platform/backends/wayland/input/TouchMouse.h"

class TWlKeyboard;

// The seat's touch screen is taken as a mouse (TWlTouchMouse): a compositor leaves touch to a
// client that asks for it, and some compositors turn it into nothing for a client that does not.
class TWlTouch {
public:
    TWlTouch(wl_touch* Handle, const TWlKeyboard* Keyboard);
    ~TWlTouch();
    TWlTouch(const TWlTouch&) = delete;
    TWlTouch& operator=(const TWlTouch&) = delete;

    void SetSink(TWlInputSink* Sink) { FMouse.SetSink(Sink); }

private:
    static const wl_touch_listener Listener;
    TShiftState Modifiers() const;

    wl_touch* FHandle;
    const TWlKeyboard* FKeyboard;
    TWlTouchMouse FMouse;
};
