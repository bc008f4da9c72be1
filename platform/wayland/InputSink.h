#pragma once

#include <wayland-client.h>

#include "platform/WindowEvent.h"

// Where the seat's input goes: Surface is the one the pointer or the keyboard focus is on. The
// event's Window is filled in by the sink, which knows which window a surface belongs to.
class TWlInputSink {
public:
    virtual ~TWlInputSink() = default;
    virtual void Deliver(wl_surface* Surface, const TWindowEvent& Event) = 0;
};
