#pragma once

#include <wayland-client.h>

#include "platform/input/WindowEvent.h"

// The seat's input goes to a sink: Surface is the one the pointer or the keyboard focus is on.
// The sink fills in the event's Window, as it knows which window a surface belongs to.
class TWlInputSink {
public:
    virtual ~TWlInputSink() = default;
    virtual void Deliver(wl_surface* Surface, const TWindowEvent& Event) = 0;
};
