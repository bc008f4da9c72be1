// The Wayland floor Pimzel is measured against: the least a wl_shm client must do for the same
// trail. A full-screen xdg_toplevel in the button-face grey; every pointer motion's 20-pixel
// circle drawn into the buffer being prepared once the events read are handled (and that buffer
// is the client's); the buffer committed with the damaged boxes once the compositor has shown
// the last frame. One buffer at rest; a second only when a frame is due while the compositor
// still holds the first, brought up to date by the boxes it missed, and freed once the pointer
// has rested a second. A configure of 0x0 leaves the size to the client: the output's. It draws
// at the output's scale, as Pimzel does. libwayland-client and xdg-shell only.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "xdg-shell-client.h"

namespace {

constexpr std::uint32_t Grey = 0xF0F0F0;
constexpr int Diameter = 20;
constexpr std::size_t MaxDamage = 64;
constexpr auto SpareLifetime = std::chrono::milliseconds(1000);

struct TBox {
    int X, Y, W, H;
};

struct TBuffer {
    wl_buffer* Handle = nullptr;
    std::uint32_t* Pixels = nullptr;
    std::size_t Bytes = 0;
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
    wl_output* Output = nullptr;
    // The output's mode in its pixels, and its scale.
    int ModeWidth = 0;
    int ModeHeight = 0;
    int Scale = 1;
    // The window's size in logical pixels, as configured; the buffers', in the output's.
    int LogicalWidth = 0;
    int LogicalHeight = 0;
    bool Configured = false;
    // A configure was acknowledged: the next commit applies it, with a new buffer or none.
    bool Acked = false;
    int Width = 0;
    int Height = 0;
    // The buffers made; Shown is the one committed last, Drawing the one drawn on (-1: none).
    TBuffer Buffers[2];
    int Shown = -1;
    int Drawing = -1;
    std::chrono::steady_clock::time_point LastCommit;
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
            Client.Frame = nullptr;
        },
};

void Commit(TClient& Client) {
    TBuffer& Buffer = Client.Buffers[Client.Drawing];
    wl_surface_attach(Client.Surface, Buffer.Handle, 0, 0);
    for (const TBox& Box : Client.Damage) {
        wl_surface_damage_buffer(Client.Surface, Box.X, Box.Y, Box.W, Box.H);
    }
    TBuffer& Other = Client.Buffers[1 - Client.Drawing];
    if (Other.Handle != nullptr) {
        Other.Missed.insert(Other.Missed.end(), Client.Damage.begin(), Client.Damage.end());
    }
    Client.Damage.clear();
    Client.Frame = wl_surface_frame(Client.Surface);
    wl_callback_add_listener(Client.Frame, &FrameListener, &Client);
    wl_surface_commit(Client.Surface);
    Buffer.Busy = true;
    Client.Shown = Client.Drawing;
    Client.Drawing = -1;
    Client.LastCommit = std::chrono::steady_clock::now();
}

void MakeBuffer(TClient& Client, TBuffer& Buffer);

// The buffer to draw on now, brought up to date: the one shown once the compositor let go of it,
// else the other; a second is made only for a frame that is due. -1 where there is none yet.
int Canvas(TClient& Client) {
    if (Client.Drawing >= 0) {
        return Client.Drawing;
    }
    const int Other = 1 - Client.Shown;
    if (!Client.Buffers[Client.Shown].Busy) {
        return Client.Drawing = Client.Shown;
    }
    TBuffer& Buffer = Client.Buffers[Other];
    if (Buffer.Handle == nullptr) {
        if (Client.Frame != nullptr) {
            return -1;
        }
        MakeBuffer(Client, Buffer);
        Buffer.Missed.assign(1, {0, 0, Client.Width, Client.Height});
    } else if (Buffer.Busy) {
        return -1;
    }
    const TBuffer& Shown = Client.Buffers[Client.Shown];
    for (const TBox& Box : Buffer.Missed) {
        for (int Y = Box.Y; Y < Box.Y + Box.H; ++Y) {
            std::memcpy(Buffer.Pixels + Y * Client.Width + Box.X,
                        Shown.Pixels + Y * Client.Width + Box.X,
                        static_cast<std::size_t>(Box.W) * 4);
        }
    }
    Buffer.Missed.clear();
    return Client.Drawing = Other;
}

// The circle around a motion's logical position, in the output's pixels: its outline is as many
// pixels thick as the scale.
void DrawCircle(TClient& Client, std::uint32_t* Pixels, int LogicalX, int LogicalY) {
    const int Scale = Client.Scale;
    const int CentreX = LogicalX * Scale;
    const int CentreY = LogicalY * Scale;
    const int Size = Diameter * Scale;
    const int Left = std::max(0, CentreX - Size / 2);
    const int Top = std::max(0, CentreY - Size / 2);
    const int Right = std::min(Client.Width, CentreX + Size / 2);
    const int Bottom = std::min(Client.Height, CentreY + Size / 2);
    if (Left >= Right || Top >= Bottom) {
        return;
    }
    const double Radius = Size / 2.0;
    for (int Y = Top; Y < Bottom; ++Y) {
        for (int X = Left; X < Right; ++X) {
            const double DX = X + 0.5 - CentreX;
            const double DY = Y + 0.5 - CentreY;
            const double Distance = DX * DX + DY * DY;
            if (Distance <= Radius * Radius) {
                Pixels[Y * Client.Width + X] =
                    Distance > (Radius - Scale) * (Radius - Scale) ? 0x000000 : 0xFFFFFF;
            }
        }
    }
    // A frame's damage has to fit the library's buffer for requests while the compositor is
    // busy: past a few dozen boxes, their bounds.
    if (Client.Damage.size() == MaxDamage) {
        TBox Bounds = Client.Damage.front();
        for (const TBox& Box : Client.Damage) {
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

const wl_buffer_listener BufferListener = {
    .release = [](void* Data, wl_buffer*) { static_cast<TBuffer*>(Data)->Busy = false; },
};

void MakeBuffer(TClient& Client, TBuffer& Buffer) {
    const std::size_t Bytes = static_cast<std::size_t>(Client.Width) * Client.Height * 4;
    const int Fd = memfd_create("floor", MFD_CLOEXEC);
    if (Fd < 0 || ftruncate(Fd, static_cast<off_t>(Bytes)) != 0) {
        std::fprintf(stderr, "floor: no shared memory\n");
        std::exit(1);
    }
    Buffer.Bytes = Bytes;
    Buffer.Busy = false;
    Buffer.Pixels = static_cast<std::uint32_t*>(
        mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0));
    wl_shm_pool* Pool = wl_shm_create_pool(Client.Shm, Fd, static_cast<std::int32_t>(Bytes));
    Buffer.Handle = wl_shm_pool_create_buffer(Pool, 0, Client.Width, Client.Height,
                                              Client.Width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(Pool);
    close(Fd);
    wl_buffer_add_listener(Buffer.Handle, &BufferListener, &Buffer);
}

void FreeBuffer(TBuffer& Buffer) {
    wl_buffer_destroy(Buffer.Handle);
    munmap(Buffer.Pixels, Buffer.Bytes);
    Buffer = {};
}

// The window at its configured size, in one buffer of the button-face grey.
void Fit(TClient& Client) {
    const int Width = Client.LogicalWidth * Client.Scale;
    const int Height = Client.LogicalHeight * Client.Scale;
    if (Width == Client.Width && Height == Client.Height) {
        return;
    }
    for (TBuffer& Buffer : Client.Buffers) {
        if (Buffer.Handle != nullptr) {
            FreeBuffer(Buffer);
        }
    }
    Client.Width = Width;
    Client.Height = Height;
    MakeBuffer(Client, Client.Buffers[0]);
    std::fill_n(Client.Buffers[0].Pixels, Client.Buffers[0].Bytes / 4, Grey);
    wl_surface_set_buffer_scale(Client.Surface, Client.Scale);
    Client.Shown = 1;
    Client.Drawing = 0;
    Client.Damage.assign(1, {0, 0, Width, Height});
}

const wl_output_listener OutputListener = {
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, const char*, const char*, std::int32_t) {},
    .mode =
        [](void* Data, wl_output*, std::uint32_t Flags, std::int32_t Width, std::int32_t Height,
           std::int32_t) {
            auto& Client = *static_cast<TClient*>(Data);
            if ((Flags & WL_OUTPUT_MODE_CURRENT) != 0) {
                Client.ModeWidth = Width;
                Client.ModeHeight = Height;
            }
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void* Data, wl_output*,
                std::int32_t Scale) { static_cast<TClient*>(Data)->Scale = std::max(1, Scale); },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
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
                Client.Compositor = static_cast<wl_compositor*>(
                    wl_registry_bind(Registry, Name, &wl_compositor_interface, 4));
            } else if (std::strcmp(Interface, wl_shm_interface.name) == 0) {
                Client.Shm =
                    static_cast<wl_shm*>(wl_registry_bind(Registry, Name, &wl_shm_interface, 1));
            } else if (std::strcmp(Interface, xdg_wm_base_interface.name) == 0) {
                Client.Shell = static_cast<xdg_wm_base*>(
                    wl_registry_bind(Registry, Name, &xdg_wm_base_interface, 1));
            } else if (std::strcmp(Interface, wl_output_interface.name) == 0 &&
                       Client.Output == nullptr) {
                Client.Output = static_cast<wl_output*>(
                    wl_registry_bind(Registry, Name, &wl_output_interface, 2));
                wl_output_add_listener(Client.Output, &OutputListener, &Client);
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

const xdg_surface_listener ShellSurfaceListener = {
    .configure =
        [](void* Data, xdg_surface* Surface, std::uint32_t Serial) {
            xdg_surface_ack_configure(Surface, Serial);
            auto& Client = *static_cast<TClient*>(Data);
            Client.Configured = true;
            Client.Acked = true;
        },
};

const xdg_toplevel_listener ToplevelListener = {
    .configure =
        [](void* Data, xdg_toplevel*, std::int32_t Width, std::int32_t Height, wl_array*) {
            auto& Client = *static_cast<TClient*>(Data);
            // 0x0 leaves the size to the client: the output's, in logical pixels.
            const bool Chosen = Width <= 0 || Height <= 0;
            Client.LogicalWidth = Chosen ? Client.ModeWidth / Client.Scale : Width;
            Client.LogicalHeight = Chosen ? Client.ModeHeight / Client.Scale : Height;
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
    // The globals, then what binding them sent: the output's mode and scale.
    wl_display_roundtrip(Display);
    wl_display_roundtrip(Display);
    if (Client.Compositor == nullptr || Client.Shm == nullptr || Client.Shell == nullptr ||
        Client.Seat == nullptr || Client.Output == nullptr) {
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
    wl_surface_commit(Client.Surface);
    while (!Client.Configured && wl_display_dispatch(Display) >= 0) {
    }
    if (Client.LogicalWidth <= 0 || Client.LogicalHeight <= 0) {
        std::fprintf(stderr, "floor: the compositor gave no size\n");
        return 1;
    }
    // One poll a wakeup: events are read, handled, drawn, and what they drew committed once no
    // frame is on its way; the spare buffer goes once the pointer has rested.
    const pollfd Connection{wl_display_get_fd(Display), POLLIN, 0};
    for (;;) {
        Fit(Client);
        if (!Client.Pending.empty()) {
            if (const int Drawing = Canvas(Client); Drawing >= 0) {
                for (const auto& [X, Y] : Client.Pending) {
                    DrawCircle(Client, Client.Buffers[Drawing].Pixels, X, Y);
                }
                Client.Pending.clear();
            }
        }
        if (Client.Frame == nullptr && !Client.Damage.empty() && Client.Drawing >= 0) {
            Commit(Client);
            Client.Acked = false;
        }
        // Sway waits for the commit of a configure it sent (200 ms at most) before it shows the
        // window at its size, even where the size did not change.
        if (std::exchange(Client.Acked, false)) {
            wl_surface_commit(Client.Surface);
        }
        TBuffer& Spare = Client.Buffers[1 - Client.Shown];
        int Timeout = -1;
        if (Spare.Handle != nullptr && Client.Drawing != 1 - Client.Shown && !Spare.Busy) {
            const auto Left = std::chrono::ceil<std::chrono::milliseconds>(
                Client.LastCommit + SpareLifetime - std::chrono::steady_clock::now());
            if (Left.count() <= 0) {
                FreeBuffer(Spare);
            } else {
                Timeout = static_cast<int>(Left.count());
            }
        }
        while (wl_display_prepare_read(Display) != 0) {
            wl_display_dispatch_pending(Display);
        }
        wl_display_flush(Display);
        pollfd Ready = Connection;
        if (poll(&Ready, 1, Timeout) > 0) {
            if (wl_display_read_events(Display) < 0) {
                return 0;
            }
        } else {
            wl_display_cancel_read(Display);
        }
        if (wl_display_dispatch_pending(Display) < 0) {
            return 0;
        }
    }
}
