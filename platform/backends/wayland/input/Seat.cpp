/*
 * Keeps one keyboard, pointer and touch object for each kind of input the seat has at the moment.
 * The compositor's capabilities event reaches the member function through the static listener,
 * which builds or drops the devices. The sink is kept here as well as in the devices, so that a
 * device that comes later gets the same one.
 */
#include "platform/backends/wayland/input/Seat.h"

#include "platform/backends/wayland/Listeners.h"

const wl_seat_listener TWlSeat::Listener = {
    .capabilities =
        [](void* Data, wl_seat*, std::uint32_t Capabilities) {
            Guarded([&] { static_cast<TWlSeat*>(Data)->Capabilities(Capabilities); });
        },
    .name = [](void*, wl_seat*, const char*) {},
};

TWlSeat::TWlSeat(wl_seat* Handle) : FHandle(Handle) {
    wl_seat_add_listener(Handle, &Listener, this);
}

TWlSeat::~TWlSeat() {
    // The keyboard goes last because the other two hold a plain pointer to it.
    FTouch.reset();
    FPointer.reset();
    FKeyboard.reset();
    // The release request is unknown to a seat bound at an older version; there only the client's
    // proxy is destroyed.
    if (wl_seat_get_version(FHandle) >= WL_SEAT_RELEASE_SINCE_VERSION) {
        wl_seat_release(FHandle);
    } else {
        wl_seat_destroy(FHandle);
    }
}

void TWlSeat::SetSink(TWlInputSink* Sink) {
    FSink = Sink;
    if (FKeyboard != nullptr) {
        FKeyboard->SetSink(Sink);
    }
    if (FPointer != nullptr) {
        FPointer->SetSink(Sink);
    }
    if (FTouch != nullptr) {
        FTouch->SetSink(Sink);
    }
}

// The mask is the seat's whole present set, not a change. Going from keyboard and pointer (3) to
// pointer alone (1) drops both objects, then builds a new pointer with a null keyboard.
void TWlSeat::Capabilities(std::uint32_t Capabilities) {
    const bool HasKeyboard = (Capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool HasPointer = (Capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool HasTouch = (Capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0;
    // The pointer and the touch screen hold the keyboard to read its modifiers, so they go
    // before it goes and come after it came.
    if (!HasPointer || !HasKeyboard) {
        FPointer.reset();
    }
    if (!HasTouch || !HasKeyboard) {
        FTouch.reset();
    }
    if (!HasKeyboard) {
        FKeyboard.reset();
    } else if (FKeyboard == nullptr) {
        FKeyboard = std::make_unique<TWlKeyboard>(wl_seat_get_keyboard(FHandle));
        FKeyboard->SetSink(FSink);
    }
    if (HasPointer && FPointer == nullptr) {
        FPointer =
            std::make_unique<TWlPointer>(wl_seat_get_pointer(FHandle), FKeyboard.get(), FCursor);
        FPointer->SetSink(FSink);
    }
    if (HasTouch && FTouch == nullptr) {
        FTouch = std::make_unique<TWlTouch>(wl_seat_get_touch(FHandle), FKeyboard.get());
        FTouch->SetSink(FSink);
    }
}
