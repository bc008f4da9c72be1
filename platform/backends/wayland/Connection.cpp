/*
 * Opens the connection to the compositor and carries events and requests over it. The constructor
 * connects, then makes two roundtrips: the registry's announcements arrive in the first and Bind
 * keeps those of use, RequireGlobals checks that the essential ones came, and the second runs once
 * the seat has its cursor. After that Wait is the centre: it handles queued events, flushes
 * requests, sleeps in one poll and dispatches what it read. Handlers run inside libwayland's C
 * code, so a failure in one is raised only after the dispatching call has returned. A broken
 * connection ends in Lost, which does not return.
 */
#include "platform/backends/wayland/Connection.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "fractional-scale-v1-client.h"
#include "platform/backends/wayland/Cursor.h"
#include "platform/backends/wayland/Listeners.h"
#include "platform/backends/wayland/input/Seat.h"
#include "platform/core/PlatformError.h"
#include "viewporter-client.h"
#include "xdg-shell-client.h"

namespace {

// The compositor pings to learn whether the client still responds; the pong must carry the same
// serial.
const xdg_wm_base_listener ShellListener = {
    .ping = [](void*, xdg_wm_base* Shell,
               std::uint32_t Serial) { xdg_wm_base_pong(Shell, Serial); },
};

// libwayland's own messages go, while connecting, into the reason the connection failed, which
// is ours to say (or not, where another backend is tried next); after that they go to stderr.
std::string* ConnectionComplaints = nullptr;

// Works in two modes: while ConnectionComplaints points to a string it trims the message into it,
// otherwise it prints the message unchanged. A message longer than 511 characters is cut to fit
// Line.
void LibraryMessage(const char* Format, va_list Arguments) {
    if (ConnectionComplaints == nullptr) {
        std::vfprintf(stderr, Format, Arguments);
        return;
    }
    std::array<char, 512> Line{};
    std::vsnprintf(Line.data(), Line.size(), Format, Arguments);
    std::string_view Said = Line.data();
    // The library says "error: ... environment.\n"; the reason is the message alone.
    if (Said.starts_with("error: ")) {
        Said.remove_prefix(7);
    }
    while (!Said.empty() && (Said.back() == '\n' || Said.back() == '.')) {
        Said.remove_suffix(1);
    }
    // Only the first message is kept; later ones are dropped.
    if (ConnectionComplaints->empty()) {
        ConnectionComplaints->assign(Said);
    }
}

// Binds at the lower of the two versions, since asking for more than was offered is a protocol
// error. Offered 6 and wanted 4 binds 4; offered 3 and wanted 5 binds 3, so the result may be
// older than wanted.
template <class Proxy>
Proxy* BindGlobal(wl_registry* Registry, std::uint32_t Name, const wl_interface& Interface,
                  std::uint32_t Offered, std::uint32_t Wanted) {
    return static_cast<Proxy*>(
        wl_registry_bind(Registry, Name, &Interface, std::min(Offered, Wanted)));
}

} // namespace

const wl_registry_listener TWlConnection::RegistryListener = {
    .global =
        [](void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
           std::uint32_t Version) {
            Guarded([&] {
                static_cast<TWlConnection*>(Data)->Bind(Registry, Name, Interface, Version);
            });
        },
    .global_remove =
        [](void* Data, wl_registry*, std::uint32_t Name) {
            static_cast<TWlConnection*>(Data)->FOutputs.Remove(Name);
        },
};

TWlConnection::TWlConnection() {
    std::string Complaint;
    ConnectionComplaints = &Complaint;
    wl_log_set_handler_client(LibraryMessage);
    FDisplay.reset(wl_display_connect(nullptr));
    // errno is saved at once, before another call can change it; it is the reason given when the
    // library said nothing.
    const int Error = errno;
    // Complaint is a local, so the pointer to it is cleared before the constructor can throw or
    // return.
    ConnectionComplaints = nullptr;
    if (FDisplay == nullptr) {
        throw EPlatformError("cannot connect to the Wayland compositor: " +
                             (Complaint.empty() ? std::string(std::strerror(Error)) : Complaint));
    }
    FRegistry.reset(wl_display_get_registry(Display()));
    wl_registry_add_listener(FRegistry.get(), &RegistryListener, this);
    // This roundtrip brings the globals, which are bound as they come; the one below brings what
    // binding them sent: the seat's capabilities and the outputs' scales.
    Roundtrip();
    // This comes before the cursor is made, which is handed the compositor and the shared memory
    // and would otherwise get null.
    RequireGlobals();
    FCursor = std::make_unique<TWlCursor>(Compositor(), Shm());
    if (FSeat != nullptr) {
        FSeat->SetCursor(FCursor.get());
    }
    Roundtrip();
}

// Defined here because the header only declares TWlCursor and TWlSeat, and their unique_ptrs need
// the complete types to delete them.
TWlConnection::~TWlConnection() = default;

void TWlConnection::TDestroyGlobal::operator()(wl_registry* Registry) const {
    wl_registry_destroy(Registry);
}
void TWlConnection::TDestroyGlobal::operator()(wl_compositor* Compositor) const {
    wl_compositor_destroy(Compositor);
}
void TWlConnection::TDestroyGlobal::operator()(wl_shm* Shm) const {
    wl_shm_destroy(Shm);
}
void TWlConnection::TDestroyGlobal::operator()(xdg_wm_base* Shell) const {
    xdg_wm_base_destroy(Shell);
}
void TWlConnection::TDestroyGlobal::operator()(wp_viewporter* Viewporter) const {
    wp_viewporter_destroy(Viewporter);
}
void TWlConnection::TDestroyGlobal::operator()(wp_fractional_scale_manager_v1* Manager) const {
    wp_fractional_scale_manager_v1_destroy(Manager);
}

void TWlConnection::Bind(wl_registry* Registry, std::uint32_t Name, const char* Interface,
                         std::uint32_t Version) {
    const std::string_view Offered = Interface;
    if (Offered == wl_compositor_interface.name) {
        // Version 4 is the first with damage in buffer pixels.
        if (Version >= 4) {
            // An older compositor leaves FCompositor null, which RequireGlobals then reports as
            // missing.
            FCompositor.reset(
                BindGlobal<wl_compositor>(Registry, Name, wl_compositor_interface, Version, 4));
        }
    } else if (Offered == wl_shm_interface.name) {
        FShm.reset(BindGlobal<wl_shm>(Registry, Name, wl_shm_interface, Version, 1));
    } else if (Offered == xdg_wm_base_interface.name) {
        FShell.reset(BindGlobal<xdg_wm_base>(Registry, Name, xdg_wm_base_interface, Version, 2));
        xdg_wm_base_add_listener(FShell.get(), &ShellListener, nullptr);
    } else if (Offered == wp_viewporter_interface.name) {
        FViewporter.reset(
            BindGlobal<wp_viewporter>(Registry, Name, wp_viewporter_interface, Version, 1));
    } else if (Offered == wp_fractional_scale_manager_v1_interface.name) {
        FFractionalScale.reset(BindGlobal<wp_fractional_scale_manager_v1>(
            Registry, Name, wp_fractional_scale_manager_v1_interface, Version, 1));
    } else if (Offered == wl_seat_interface.name && FSeat == nullptr) {
        // Only the first seat announced is used; a later one matches no branch and is ignored.
        FSeat = std::make_unique<TWlSeat>(
            BindGlobal<wl_seat>(Registry, Name, wl_seat_interface, Version, 5));
    } else if (Offered == wl_output_interface.name) {
        FOutputs.Add(Registry, Name, Version);
    }
}

void TWlConnection::RequireGlobals() const {
    // What a window cannot do without, each named as the protocol names it, with what it is for.
    const struct {
        bool Offered;
        const char* What;
    } Needed[] = {
        {FCompositor != nullptr, "surfaces (wl_compositor version 4)"},
        {FShm != nullptr, "shared-memory buffers (wl_shm)"},
        {FShell != nullptr, "desktop windows (xdg_wm_base)"},
    };
    // All that is missing is gathered into one message, such as "surfaces (wl_compositor version
    // 4), desktop windows (xdg_wm_base)".
    std::string Missing;
    for (const auto& Each : Needed) {
        if (!Each.Offered) {
            Missing += (Missing.empty() ? "" : ", ") + std::string(Each.What);
        }
    }
    if (!Missing.empty()) {
        throw EPlatformError("the Wayland compositor offers no " + Missing);
    }
}

void TWlConnection::Lost() {
    // Set before the error is reported, so that a Flush during the shutdown returns at once
    // instead of reporting the loss again.
    FLost = true;
    const int Error = wl_display_get_error(Display());
    // Where the library recorded no error of its own, the loss is described as a broken pipe.
    FatalError(std::string("lost the connection to the Wayland compositor: ") +
               std::strerror(Error != 0 ? Error : EPIPE));
}

TWlKeyboard* TWlConnection::Keyboard() const {
    return FSeat != nullptr ? FSeat->Keyboard() : nullptr;
}

void TWlConnection::LoadCursor() {
    FCursor->Load();
}

void TWlConnection::Flush() {
    if (FLost) {
        return;
    }
    while (wl_display_flush(Display()) < 0) {
        if (errno != EAGAIN) {
            Lost();
        }
        // The socket is full: wait until the compositor has read some of it.
        pollfd Writable{wl_display_get_fd(Display()), POLLOUT, 0};
        // An interrupted poll is no failure: the loop simply tries the flush again.
        if (poll(&Writable, 1, -1) < 0 && errno != EINTR) {
            Lost();
        }
    }
}

int TWlConnection::DispatchPending() {
    const int Handled = wl_display_dispatch_pending(Display());
    // A handler's own failure is raised first, ahead of the check for a lost connection.
    RethrowListenerFailure();
    if (Handled < 0) {
        Lost();
    }
    return Handled;
}

void TWlConnection::Roundtrip() {
    const int Handled = wl_display_roundtrip(Display());
    RethrowListenerFailure();
    if (Handled < 0) {
        Lost();
    }
}

bool TWlConnection::Roundtrip(int TimeoutMs) {
    static const wl_callback_listener Answered = {
        .done = [](void* Data, wl_callback*, std::uint32_t) { *static_cast<bool*>(Data) = true; },
    };
    bool Done = false;
    wl_callback* Sync = wl_display_sync(Display());
    wl_callback_add_listener(Sync, &Answered, &Done);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Done) {
        // Rounding up keeps the last fraction of a millisecond: 0.4 ms left waits 1 ms, where
        // rounding down would give 0 and stop early.
        const auto Left = std::chrono::ceil<std::chrono::milliseconds>(
            Deadline - std::chrono::steady_clock::now());
        if (Left.count() <= 0) {
            break;
        }
        // Any event ends this wait, not just the answer, so the loop looks at Done again and waits
        // only for the time left.
        Wait({}, static_cast<int>(Left.count()));
    }
    // After a timeout the answer may still come; destroying the callback keeps its handler from
    // writing to Done, which is gone by then.
    wl_callback_destroy(Sync);
    return Done;
}

// A successful wl_display_prepare_read announces a read that must be ended by either
// wl_display_read_events or wl_display_cancel_read; each path that returns after it does one of
// them.
bool TWlConnection::Wait(std::span<pollfd> Others, int TimeoutMs) {
    // Events read but not yet handled may be the very ones the caller waits for: once they are
    // handled it looks again, rather than sleeping until the compositor sends more.
    while (wl_display_prepare_read(Display()) != 0) {
        if (DispatchPending() > 0) {
            return true;
        }
    }
    // Requests go out before the sleep, or the caller could wait for an answer to something never
    // sent.
    Flush();
    // One poll waits on the connection, which comes first, and on the others.
    std::array<pollfd, 4> Fds{};
    // Fds has room for the connection and three others; two others, for example, make Count 3.
    const std::size_t Count = std::min(Others.size() + 1, Fds.size());
    Fds[0] = {wl_display_get_fd(Display()), POLLIN, 0};
    std::copy_n(Others.begin(), Count - 1, Fds.begin() + 1);
    if (poll(Fds.data(), Count, TimeoutMs) < 0) {
        wl_display_cancel_read(Display());
        if (errno == EINTR) {
            return false;
        }
        Lost();
    }
    // A hangup or error counts as readable too, so that the read meets the failure and reports it.
    const bool Readable = (Fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    if (Readable) {
        if (wl_display_read_events(Display()) < 0) {
            Lost();
        }
    } else {
        wl_display_cancel_read(Display());
    }
    // Hands the revents back to the caller, leaving out the connection's own entry.
    std::copy_n(Fds.begin() + 1, Count - 1, Others.begin());
    // Reading only queues the events; their handlers run here.
    DispatchPending();
    return Readable;
}
