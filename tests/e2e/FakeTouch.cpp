/*
 * Sends touch events to a Wayland compositor over a connection of its own. The constructor
 * connects, binds the fake input found in the registry and authenticates; the finger methods then
 * queue requests, and Frame ends the group and waits for the compositor. They use the bound object
 * unchecked, so Failure must be empty before they are called.
 */
#include "FakeTouch.h"

#include <wayland-client.h>

#include <cstring>

#include "fake-input-client.h"

namespace {

// Touch arrived with the interface's version 2.
constexpr std::uint32_t TouchVersion = 2;

const wl_registry_listener RegistryListener = {
    .global =
        [](void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
           std::uint32_t Version) {
            auto** Input = static_cast<org_kde_kwin_fake_input**>(Data);
            // Takes the first suitable global and binds it at version 2, even if a higher one is
            // offered.
            if (std::strcmp(Interface, org_kde_kwin_fake_input_interface.name) == 0 &&
                Version >= TouchVersion && *Input == nullptr) {
                *Input = static_cast<org_kde_kwin_fake_input*>(wl_registry_bind(
                    Registry, Name, &org_kde_kwin_fake_input_interface, TouchVersion));
            }
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

} // namespace

TFakeTouch::TFakeTouch(const std::string& Socket) {
    FDisplay = wl_display_connect(Socket.c_str());
    if (FDisplay == nullptr) {
        FFailure = "cannot connect to " + Socket;
        return;
    }
    FRegistry = wl_display_get_registry(FDisplay);
    wl_registry_add_listener(FRegistry, &RegistryListener, &FInput);
    // The listener runs inside this roundtrip and fills FInput through the pointer given above;
    // until then it is null.
    wl_display_roundtrip(FDisplay);
    if (FInput == nullptr) {
        FFailure = "the compositor offers no fake input with touch";
        return;
    }
    org_kde_kwin_fake_input_authenticate(FInput, "Pimzel tests", "to touch the screen");
    // A protocol error breaks the connection, which shows here as -1. FInput stays set, so Failure
    // is what tells.
    if (wl_display_roundtrip(FDisplay) < 0) {
        FFailure = "the compositor refused the fake input";
    }
}

TFakeTouch::~TFakeTouch() {
    // Proxies go before the connection they belong to; those the constructor did not get to are
    // still null.
    if (FInput != nullptr) {
        org_kde_kwin_fake_input_destroy(FInput);
    }
    if (FRegistry != nullptr) {
        wl_registry_destroy(FRegistry);
    }
    if (FDisplay != nullptr) {
        wl_display_disconnect(FDisplay);
    }
}

void TFakeTouch::Down(std::uint32_t Finger, int X, int Y) {
    org_kde_kwin_fake_input_touch_down(FInput, Finger, wl_fixed_from_int(X), wl_fixed_from_int(Y));
}

void TFakeTouch::Motion(std::uint32_t Finger, int X, int Y) {
    org_kde_kwin_fake_input_touch_motion(FInput, Finger, wl_fixed_from_int(X),
                                         wl_fixed_from_int(Y));
}

void TFakeTouch::Up(std::uint32_t Finger) {
    org_kde_kwin_fake_input_touch_up(FInput, Finger);
}

void TFakeTouch::Cancel() {
    org_kde_kwin_fake_input_touch_cancel(FInput);
}

void TFakeTouch::Frame() {
    org_kde_kwin_fake_input_touch_frame(FInput);
    wl_display_roundtrip(FDisplay);
}
