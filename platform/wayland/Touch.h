#pragma once

#include <wayland-client.h>

#include "platform/wayland/TouchMouse.h"

class TKeyboard;

// The seat's touch screen, taken as a mouse (TTouchMouse): a compositor leaves touch to a client
// that asks for it, and some turn it into nothing for one that does not.
class TTouch {
public:
    TTouch(wl_touch* Handle, const TKeyboard* Keyboard);
    ~TTouch();
    TTouch(const TTouch&) = delete;
    TTouch& operator=(const TTouch&) = delete;

    void SetSink(TInputSink* Sink) { FMouse.SetSink(Sink); }

private:
    static const wl_touch_listener Listener;
    TShiftState Modifiers() const;

    wl_touch* FHandle;
    const TKeyboard* FKeyboard;
    TTouchMouse FMouse;
};
