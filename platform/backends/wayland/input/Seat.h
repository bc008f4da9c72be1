#pragma once

#include <wayland-client.h>

#include <memory>

#include "platform/backends/wayland/input/Keyboard.h"
#include "platform/backends/wayland/input/Pointer.h"
#include "platform/backends/wayland/input/Touch.h"

// The seat holds the user's input devices as the compositor gives them.
class TWlSeat {
public:
    explicit TWlSeat(wl_seat* Handle);
    ~TWlSeat();
    TWlSeat(const TWlSeat&) = delete;
    TWlSeat& operator=(const TWlSeat&) = delete;

    void SetSink(TWlInputSink* Sink);
    // Sets the arrow shown over our surfaces (null: none); it must be set before the pointer
    // first enters one.
    void SetCursor(TWlCursor* Cursor) { FCursor = Cursor; }
    // The keyboard is null while the seat has none.
    TWlKeyboard* Keyboard() const { return FKeyboard.get(); }

private:
    static const wl_seat_listener Listener;
    void Capabilities(std::uint32_t Capabilities);

    wl_seat* FHandle;
    TWlInputSink* FSink = nullptr;
    TWlCursor* FCursor = nullptr;
    std::unique_ptr<TWlKeyboard> FKeyboard;
    std::unique_ptr<TWlPointer> FPointer;
    std::unique_ptr<TWlTouch> FTouch;
};
