#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <span>

#include "platform/backends/wayland/input/InputSink.h"
#include "platform/backends/wayland/input/KeyRepeat.h"

// The seat's keyboard is read through the compositor's keymap: it gives KeyDown and KeyUp with
// the same virtual-key codes as on X11, and repeats keys as the compositor's repeat_info asks.
class TWlKeyboard {
public:
    // Throws EPlatformError if xkbcommon cannot start.
    explicit TWlKeyboard(wl_keyboard* Handle);
    ~TWlKeyboard();
    TWlKeyboard(const TWlKeyboard&) = delete;
    TWlKeyboard& operator=(const TWlKeyboard&) = delete;

    void SetSink(TWlInputSink* Sink) { FSink = Sink; }
    TShiftState Modifiers() const;
    // RepeatFd is the repeat timer to wait on; Repeat delivers the repeats due once it fired.
    int RepeatFd() const { return FRepeat.Fd(); }
    void Repeat();
    // The surface that has the keyboard; null where none of ours has it.
    wl_surface* Focus() const { return FFocus; }

private:
    static const wl_keyboard_listener Listener;
    void NewKeymap(std::uint32_t Format, int Fd, std::uint32_t Size);
    void Key(std::uint32_t Time, std::uint32_t Code, bool Pressed);
    Word VirtualKey(xkb_keycode_t Code) const;
    void Deliver(TWindowEventKind Kind, std::uint32_t Time, Word Key, bool Repeated);

    wl_keyboard* FHandle;
    TWlInputSink* FSink = nullptr;
    xkb_context* FContext = nullptr;
    xkb_keymap* FKeymap = nullptr;
    xkb_state* FState = nullptr;
    wl_surface* FFocus = nullptr;
    TWlKeyRepeat FRepeat;
};
