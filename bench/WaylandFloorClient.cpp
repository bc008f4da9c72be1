// The Wayland floor Pimzel is measured against: the least a wl_shm client must do for the same
// trail. A full-screen xdg_toplevel in the button-face grey; every pointer motion's 20-pixel
// circle drawn into the buffer being prepared once the events read are handled (and that buffer
// is the client's); the buffer committed with the damaged boxes once the compositor has shown
// the last frame. Two buffers, the one drawn on brought up to date from the other by the boxes it
// missed. libwayland-client and xdg-shell only.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "xdg-shell-client.h"

namespace {

// The top byte stays zero because the buffers are XRGB8888, which ignores it. The benchmark's
// start timing waits for a probe pixel equal to clBtnFace, so the two colours have to agree.
constexpr std::uint32_t Grey = 0xF0F0F0;
constexpr int Diameter = 20;
constexpr std::size_t MaxDamage = 64;

struct TBox {
    int X, Y, W, H;
};

struct TBuffer {
    wl_buffer* Handle = nullptr;
    std::uint32_t* Pixels = nullptr;
    // Set from the commit until the compositor's release event; while it is set, the pixels may be
    // read but not drawn on.
    bool Busy = false;
    // Boxes committed from the other buffer since this one was last brought up to date. They are
    // clipped to the window before they get here, and Canvas copies them without checking.
    std::vector<TBox> Missed;
};

struct TClient {
    wl_display* Display = nullptr;
    wl_compositor* Compositor = nullptr;
    wl_shm* Shm = nullptr;
    xdg_wm_base* Shell = nullptr;
    wl_seat* Seat = nullptr;
    wl_surface* Surface = nullptr;
    xdg_surface* ShellSurface = nullptr;
    // Zero until the compositor names a size, then fixed for the whole run, since both buffers are
    // allocated from it.
    int Width = 0;
    int Height = 0;
    bool Configured = false;
    TBuffer Buffers[2];
    // Index of the buffer being prepared; the other one holds the picture last committed.
    int Drawing = 0;
    // Boxes drawn into Buffers[Drawing] and not committed yet, so it has to be emptied whenever
    // Drawing flips.
    std::vector<TBox> Damage;
    // Non-null while a committed frame has not been shown yet; no further commit is made until it
    // is null again.
    wl_callback* Frame = nullptr;
    // Motions read but not drawn yet: the buffer to draw them on may still be the compositor's.
    std::vector<std::pair<int, int>> Pending;
};

void Commit(TClient& Client);

const wl_callback_listener FrameListener = {
    .done =
        [](void* Data, wl_callback* Callback, std::uint32_t) {
            auto& Client = *static_cast<TClient*>(Data);
            wl_callback_destroy(Callback);
            // Cleared before Commit, which stores the next callback here; clearing it afterwards
            // would lose that one and let a second commit overtake it.
            Client.Frame = nullptr;
            if (!Client.Damage.empty()) {
                Commit(Client);
            }
        },
};

// Expects no frame outstanding and the buffer at Drawing free. Attach, damage and frame request
// are only pending state until wl_surface_commit applies them together, so all three have to
// precede it.
void Commit(TClient& Client) {
    TBuffer& Buffer = Client.Buffers[Client.Drawing];
    wl_surface_attach(Client.Surface, Buffer.Handle, 0, 0);
    for (const TBox& Box : Client.Damage) {
        wl_surface_damage_buffer(Client.Surface, Box.X, Box.Y, Box.W, Box.H);
    }
    TBuffer& Other = Client.Buffers[1 - Client.Drawing];
    // The other buffer lacks exactly what this commit shows; remembering the boxes spares copying
    // the whole window on each swap.
    Other.Missed.insert(Other.Missed.end(), Client.Damage.begin(), Client.Damage.end());
    Client.Damage.clear();
    Client.Frame = wl_surface_frame(Client.Surface);
    wl_callback_add_listener(Client.Frame, &FrameListener, &Client);
    wl_surface_commit(Client.Surface);
    Buffer.Busy = true;
    // The buffer flipped to may still be Busy, which is why the main loop checks before drawing.
    Client.Drawing = 1 - Client.Drawing;
}

// The buffer to draw on, brought up to date.
std::uint32_t* Canvas(TClient& Client) {
    TBuffer& Buffer = Client.Buffers[Client.Drawing];
    const TBuffer& Shown = Client.Buffers[1 - Client.Drawing];
    // Works only on the first call after a swap: later calls before the commit find Missed empty,
    // so circles already drawn in this buffer are not overwritten with the older picture.
    for (const TBox& Box : Buffer.Missed) {
        for (int Y = Box.Y; Y < Box.Y + Box.H; ++Y) {
            std::memcpy(Buffer.Pixels + Y * Client.Width + Box.X,
                        Shown.Pixels + Y * Client.Width + Box.X,
                        static_cast<std::size_t>(Box.W) * 4);
        }
    }
    Buffer.Missed.clear();
    return Buffer.Pixels;
}

// Clips the circle's box to the window and records it as damage. A centre at (5, 540) gives
// columns 0 to 14 and rows 530 to 549, a box of 15 by 20; one wholly outside leaves no damage and
// so causes no commit.
void DrawCircle(TClient& Client, std::uint32_t* Pixels, int CentreX, int CentreY) {
    const int Left = std::max(0, CentreX - Diameter / 2);
    const int Top = std::max(0, CentreY - Diameter / 2);
    const int Right = std::min(Client.Width, CentreX + Diameter / 2);
    const int Bottom = std::min(Client.Height, CentreY + Diameter / 2);
    if (Left >= Right || Top >= Bottom) {
        return;
    }
    constexpr double Radius = Diameter / 2.0;
    for (int Y = Top; Y < Bottom; ++Y) {
        for (int X = Left; X < Right; ++X) {
            // Measured from the pixel's middle, which keeps the circle symmetric: for a centre at
            // 100 the columns 90 to 109 give -9.5 to 9.5. With half a pixel of DY, a DX of 9.5
            // gives 90.5, between 81 and 100, so black outline; 8.5 gives 72.5, so white inside.
            const double DX = X + 0.5 - CentreX;
            const double DY = Y + 0.5 - CentreY;
            const double Distance = DX * DX + DY * DY;
            if (Distance <= Radius * Radius) {
                Pixels[Y * Client.Width + X] =
                    Distance > (Radius - 1) * (Radius - 1) ? 0x000000 : 0xFFFFFF;
            }
        }
    }
    // A frame's damage has to fit the library's buffer for requests while the compositor is
    // busy: past a few dozen boxes, their bounds.
    if (Client.Damage.size() == MaxDamage) {
        TBox Bounds = Client.Damage.front();
        for (const TBox& Box : Client.Damage) {
            // The far edges are taken before X and Y move. Bounds at X 10, width 20, joined with a
            // box at X 0, width 20, must end at 30; moving X first would put the edge at 20.
            const int X2 = std::max(Bounds.X + Bounds.W, Box.X + Box.W);
            const int Y2 = std::max(Bounds.Y + Bounds.H, Box.Y + Box.H);
            Bounds.X = std::min(Bounds.X, Box.X);
            Bounds.Y = std::min(Bounds.Y, Box.Y);
            Bounds.W = X2 - Bounds.X;
            Bounds.H = Y2 - Bounds.Y;
        }
        Client.Damage.assign(1, Bounds);
    }
    Client.Damage.push_back({Left, Top, Right - Left, Bottom - Top});
}

// Needs Width and Height set. Rows are packed without padding, so 1920x1080 takes 8,294,400 bytes,
// and the stride given to the pool matches the Y * Width + X indexing used for drawing.
TBuffer MakeBuffer(TClient& Client) {
    const std::size_t Bytes = static_cast<std::size_t>(Client.Width) * Client.Height * 4;
    const int Fd = memfd_create("floor", MFD_CLOEXEC);
    if (Fd < 0 || ftruncate(Fd, static_cast<off_t>(Bytes)) != 0) {
        std::fprintf(stderr, "floor: no shared memory\n");
        std::exit(1);
    }
    TBuffer Buffer;
    Buffer.Pixels = static_cast<std::uint32_t*>(
        mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0));
    wl_shm_pool* Pool = wl_shm_create_pool(Client.Shm, Fd, static_cast<std::int32_t>(Bytes));
    Buffer.Handle = wl_shm_pool_create_buffer(Pool, 0, Client.Width, Client.Height,
                                              Client.Width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and the mapping outlives the descriptor, so
    // neither handle is needed any longer.
    wl_shm_pool_destroy(Pool);
    close(Fd);
    std::fill_n(Buffer.Pixels, Bytes / 4, Grey);
    return Buffer;
}

const wl_buffer_listener BufferListener = {
    .release = [](void* Data, wl_buffer*) { static_cast<TBuffer*>(Data)->Busy = false; },
};

// Events with nothing to do still get an empty handler, because libwayland aborts the client when
// an event arrives for a null one.
const wl_pointer_listener PointerListener = {
    .enter = [](void*, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {},
    .leave = [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
    .motion =
        [](void* Data, wl_pointer*, std::uint32_t, wl_fixed_t X, wl_fixed_t Y) {
            // Only queued here, with the fraction of the fixed-point position dropped; the main
            // loop draws after the whole batch is dispatched.
            static_cast<TClient*>(Data)->Pending.emplace_back(wl_fixed_to_int(X),
                                                              wl_fixed_to_int(Y));
        },
    .button = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

const wl_registry_listener RegistryListener = {
    .global =
        [](void* Data, wl_registry* Registry, std::uint32_t Name, const char* Interface,
           std::uint32_t) {
            auto& Client = *static_cast<TClient*>(Data);
            if (std::strcmp(Interface, wl_compositor_interface.name) == 0) {
                // Version 4 is the first with wl_surface_damage_buffer, which Commit relies on.
                Client.Compositor = static_cast<wl_compositor*>(
                    wl_registry_bind(Registry, Name, &wl_compositor_interface, 4));
            } else if (std::strcmp(Interface, wl_shm_interface.name) == 0) {
                Client.Shm =
                    static_cast<wl_shm*>(wl_registry_bind(Registry, Name, &wl_shm_interface, 1));
            } else if (std::strcmp(Interface, xdg_wm_base_interface.name) == 0) {
                Client.Shell = static_cast<xdg_wm_base*>(
                    wl_registry_bind(Registry, Name, &xdg_wm_base_interface, 1));
            } else if (std::strcmp(Interface, wl_seat_interface.name) == 0) {
                Client.Seat =
                    static_cast<wl_seat*>(wl_registry_bind(Registry, Name, &wl_seat_interface, 5));
            }
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

// A client that leaves pings unanswered may be treated as hung.
const xdg_wm_base_listener ShellListener = {
    .ping = [](void*, xdg_wm_base* Shell,
               std::uint32_t Serial) { xdg_wm_base_pong(Shell, Serial); },
};

// Ends a configure sequence: the toplevel's size event comes before it, so Width is already stored
// when Configured turns true. The acknowledgement has to precede the first commit with a buffer.
const xdg_surface_listener ShellSurfaceListener = {
    .configure =
        [](void* Data, xdg_surface* Surface, std::uint32_t Serial) {
            xdg_surface_ack_configure(Surface, Serial);
            static_cast<TClient*>(Data)->Configured = true;
        },
};

const xdg_toplevel_listener ToplevelListener = {
    .configure =
        [](void* Data, xdg_toplevel*, std::int32_t Width, std::int32_t Height, wl_array*) {
            auto& Client = *static_cast<TClient*>(Data);
            // A zero size leaves the choice to the client and is ignored; so is any size after the
            // first, as the buffers are not reallocated.
            if (Width > 0 && Height > 0 && Client.Width == 0) {
                Client.Width = Width;
                Client.Height = Height;
            }
        },
    .close = [](void*, xdg_toplevel*) { std::exit(0); },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

} // namespace

int main() {
    wl_display* Display = wl_display_connect(nullptr);
    if (Display == nullptr) {
        std::fprintf(stderr, "floor: no Wayland compositor\n");
        return 1;
    }
    TClient Client;
    Client.Display = Display;
    wl_registry_add_listener(wl_display_get_registry(Display), &RegistryListener, &Client);
    // Returns once the compositor has answered, by which time the globals it announced have been
    // bound.
    wl_display_roundtrip(Display);
    if (Client.Compositor == nullptr || Client.Shm == nullptr || Client.Shell == nullptr ||
        Client.Seat == nullptr) {
        std::fprintf(stderr, "floor: the compositor lacks what it needs\n");
        return 1;
    }
    xdg_wm_base_add_listener(Client.Shell, &ShellListener, nullptr);
    wl_pointer_add_listener(wl_seat_get_pointer(Client.Seat), &PointerListener, &Client);
    Client.Surface = wl_compositor_create_surface(Client.Compositor);
    Client.ShellSurface = xdg_wm_base_get_xdg_surface(Client.Shell, Client.Surface);
    xdg_surface_add_listener(Client.ShellSurface, &ShellSurfaceListener, &Client);
    xdg_toplevel* Toplevel = xdg_surface_get_toplevel(Client.ShellSurface);
    xdg_toplevel_add_listener(Toplevel, &ToplevelListener, &Client);
    xdg_toplevel_set_fullscreen(Toplevel, nullptr);
    // This commit carries no buffer: xdg-shell requires it to prompt the first configure, and
    // attaching a buffer before that is a protocol error.
    wl_surface_commit(Client.Surface);
    // A lost connection also ends this loop, with Width still zero unless a size had come.
    while (!Client.Configured && wl_display_dispatch(Display) >= 0) {
    }
    if (Client.Width == 0) {
        std::fprintf(stderr, "floor: the compositor gave no size\n");
        return 1;
    }
    for (TBuffer& Buffer : Client.Buffers) {
        Buffer = MakeBuffer(Client);
        // Added here rather than in MakeBuffer because the listener keeps the address: it must be
        // the element in Client, not the local that was copied from.
        wl_buffer_add_listener(Buffer.Handle, &BufferListener, &Buffer);
    }
    // The first commit shows the whole grey window and starts the chain of frame callbacks.
    Client.Damage.push_back({0, 0, Client.Width, Client.Height});
    Commit(Client);
    // What the motions just read drew is committed as soon as no frame is on its way.
    while (wl_display_dispatch(Display) >= 0) {
        // With the buffer still Busy the motions stay queued, and the release event wakes the
        // dispatch above to try again. While a frame is outstanding drawing goes on, so several
        // batches can share one commit.
        if (!Client.Pending.empty() && !Client.Buffers[Client.Drawing].Busy) {
            std::uint32_t* Pixels = Canvas(Client);
            for (const auto& [X, Y] : Client.Pending) {
                DrawCircle(Client, Pixels, X, Y);
            }
            Client.Pending.clear();
        }
        // Covers the case where the last frame callback found no damage and so committed nothing;
        // otherwise FrameListener makes the commit.
        if (Client.Frame == nullptr && !Client.Damage.empty()) {
            Commit(Client);
        }
    }
    return 0;
}
