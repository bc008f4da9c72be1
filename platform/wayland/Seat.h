#pragma once

#include <wayland-client.h>

#include <memory>

#include "platform/wayland/Keyboard.h"
#include "platform/wayland/Pointer.h"
#include "platform/wayland/Touch.h"

// The user's input devices, as the compositor gives them.
class TSeat {
public:
    explicit TSeat(wl_seat* Handle);
    ~TSeat();
    TSeat(const TSeat&) = delete;
    TSeat& operator=(const TSeat&) = delete;

    void SetSink(TInputSink* Sink);
    // The arrow shown over our surfaces (null: none); set before the first entry.
    void SetCursor(TCursor* Cursor) { FCursor = Cursor; }
    // Null while the seat has none.
    TPointer* Pointer() const { return FPointer.get(); }
    TKeyboard* Keyboard() const { return FKeyboard.get(); }

private:
    static const wl_seat_listener Listener;
    void Capabilities(std::uint32_t Capabilities);

    wl_seat* FHandle;
    TInputSink* FSink = nullptr;
    TCursor* FCursor = nullptr;
    std::unique_ptr<TKeyboard> FKeyboard;
    std::unique_ptr<TPointer> FPointer;
    std::unique_ptr<TTouch> FTouch;
};
