#pragma once

#include <poll.h>
#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <span>

#include "platform/backends/wayland/Outputs.h"

struct xdg_wm_base;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;

class TWlCursor;
class TWlKeyboard;
class TWlSeat;

// The connection to the compositor holds the globals it offers that we use.
class TWlConnection {
public:
    // Connects to the compositor WAYLAND_DISPLAY names; throws EPlatformError with the reason if
    // there is none or it lacks what a window needs.
    TWlConnection();
    ~TWlConnection();
    TWlConnection(const TWlConnection&) = delete;
    TWlConnection& operator=(const TWlConnection&) = delete;

    wl_display* Display() const { return FDisplay.get(); }
    wl_compositor* Compositor() const { return FCompositor.get(); }
    wl_shm* Shm() const { return FShm.get(); }
    xdg_wm_base* Shell() const { return FShell.get(); }
    // These are null where the compositor does not offer them.
    wp_viewporter* Viewporter() const { return FViewporter.get(); }
    wp_fractional_scale_manager_v1* FractionalScale() const { return FFractionalScale.get(); }
    TWlSeat* Seat() const { return FSeat.get(); }
    // The seat's keyboard; null while the seat has none.
    TWlKeyboard* Keyboard() const;
    const TWlOutputs& Outputs() const { return FOutputs; }

    // Sends what is queued; a lost connection is fatal.
    void Flush();
    // Reads and handles what the compositor sent, waiting at most TimeoutMs (-1: no limit) until
    // it sends something or one of Others becomes ready (their revents say which); returns true
    // if it read something.
    bool Wait(std::span<pollfd> Others, int TimeoutMs);
    // Handles what was already read, without waiting, and returns how many events that was.
    int DispatchPending();
    // Waits until the compositor handled everything sent so far.
    void Roundtrip();
    // The same, waiting at most TimeoutMs; returns false if the compositor did not answer by then.
    bool Roundtrip(int TimeoutMs);
    // Reads the pointer's arrow from the cursor theme now, not when the pointer first enters.
    void LoadCursor();

private:
    static const wl_registry_listener RegistryListener;
    void Bind(wl_registry* Registry, std::uint32_t Name, const char* Interface,
              std::uint32_t Version);
    // Throws EPlatformError naming each global a window needs that the compositor lacks.
    void RequireGlobals() const;
    [[noreturn]] void Lost();

    struct TDisconnect {
        void operator()(wl_display* Display) const { wl_display_disconnect(Display); }
    };
    // Ends each of the globals as its protocol has it ended: by its destructor request where it
    // has one.
    struct TDestroyGlobal {
        void operator()(wl_registry* Registry) const;
        void operator()(wl_compositor* Compositor) const;
        void operator()(wl_shm* Shm) const;
        void operator()(xdg_wm_base* Shell) const;
        void operator()(wp_viewporter* Viewporter) const;
        void operator()(wp_fractional_scale_manager_v1* Manager) const;
    };
    template <typename T> using TGlobal = std::unique_ptr<T, TDestroyGlobal>;
    // The display comes first so that it is destroyed last: everything bound through it goes
    // before it, in the reverse of this order, also where the constructor gives up.
    std::unique_ptr<wl_display, TDisconnect> FDisplay;
    TGlobal<wl_registry> FRegistry;
    TGlobal<wl_compositor> FCompositor;
    TGlobal<wl_shm> FShm;
    TGlobal<xdg_wm_base> FShell;
    TGlobal<wp_viewporter> FViewporter;
    TGlobal<wp_fractional_scale_manager_v1> FFractionalScale;
    std::unique_ptr<TWlCursor> FCursor;
    std::unique_ptr<TWlSeat> FSeat;
    TWlOutputs FOutputs;
    // Once the connection is lost, the loss is reported once, and what is torn down on the way
    // out sends nothing more.
    bool FLost = false;
};
