/*
 * Turns the compositor's touch events into calls on FMouse, which makes mouse events of them.
 * Touch events carry no modifiers, so down and motion read them from the keyboard as they arrive,
 * while a lift passes only its time and finger.
 */
#include "platform/backends/wayland/input/Touch.h"

#include "platform/backends/wayland/Listeners.h"
#include "platform/backends/wayland/input/Keyboard.h"

const wl_touch_listener TWlTouch::Listener = {
    .down =
        [](void* Data, wl_touch*, std::uint32_t, std::uint32_t Time, wl_surface* Surface,
           std::int32_t Finger, wl_fixed_t X, wl_fixed_t Y) {
            Guarded([&] {
                auto* Self = static_cast<TWlTouch*>(Data);
                // wl_fixed_t counts 256ths of a pixel and the conversion drops the fraction: 2688,
                // which is 10.5, becomes 10.
                Self->FMouse.Down(Surface, Time, Finger, wl_fixed_to_int(X), wl_fixed_to_int(Y),
                                  Self->Modifiers());
            });
        },
    .up =
        [](void* Data, wl_touch*, std::uint32_t, std::uint32_t Time, std::int32_t Finger) {
            Guarded([&] { static_cast<TWlTouch*>(Data)->FMouse.Up(Time, Finger); });
        },
    .motion =
        [](void* Data, wl_touch*, std::uint32_t Time, std::int32_t Finger, wl_fixed_t X,
           wl_fixed_t Y) {
            Guarded([&] {
                auto* Self = static_cast<TWlTouch*>(Data);
                Self->FMouse.Motion(Time, Finger, wl_fixed_to_int(X), wl_fixed_to_int(Y),
                                    Self->Modifiers());
            });
        },
    .frame = [](void* Data,
                wl_touch*) { Guarded([&] { static_cast<TWlTouch*>(Data)->FMouse.Frame(); }); },
    .cancel = [](void* Data,
                 wl_touch*) { Guarded([&] { static_cast<TWlTouch*>(Data)->FMouse.Cancel(); }); },
    .shape = [](void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {},
    .orientation = [](void*, wl_touch*, std::int32_t, wl_fixed_t) {},
};

TWlTouch::TWlTouch(wl_touch* Handle, const TWlKeyboard* Keyboard)
    : FHandle(Handle), FKeyboard(Keyboard) {
    // The listener gets this object's address, so the object must stay where it is while the
    // handle lives.
    wl_touch_add_listener(Handle, &Listener, this);
}

TWlTouch::~TWlTouch() {
    // As with the seat, the release request may be sent only where the bound version has it.
    if (wl_touch_get_version(FHandle) >= WL_TOUCH_RELEASE_SINCE_VERSION) {
        wl_touch_release(FHandle);
    } else {
        wl_touch_destroy(FHandle);
    }
}

// A seat may have touch and no keyboard; then no modifier counts as held.
TShiftState TWlTouch::Modifiers() const {
    return FKeyboard != nullptr ? FKeyboard->Modifiers() : TShiftState{};
}
