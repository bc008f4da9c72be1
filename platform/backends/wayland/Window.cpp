#include "platform/backends/wayland/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "fractional-scale-v1-client.h"
#include "platform/backends/wayland/Connection.h"
#include "platform/core/PlatformError.h"
#include "platform/graphics/PendingPaint.h"
#include "viewporter-client.h"
#include "xdg-shell-client.h"

namespace {

// A window has one buffer at rest. A second is made only when a frame is due while the
// compositor still holds the first (weston, sway and kwin hold each until the next commit; mutter
// lets go of it within milliseconds, so there one serves throughout). What is drawn while both
// are held is kept and drawn into the first that comes back. Making a buffer ready stops the
// reading of events (8 MiB to fault in and copy at 1920x1080) long enough for a compositor to
// drop a client that a fast flood of motions fills up: so there is no third, which would spare
// only a wait for the compositor to let go of the one shown before, and the second is made ready
// a slice at a time, one each time the window presents, with the reading of events between. Until
// it is ready the window draws on the one buffer, as where no second can be had.
constexpr int PrepareBytesPerTurn = 1 << 20;
// The spare goes once the window has shown nothing new for this long: the pointer rests.
constexpr std::chrono::milliseconds SpareLifetime{1000};
// The compositor may take this long to answer the first configure.
constexpr int ConfigureTimeoutMs = 5000;

constexpr std::uint32_t ScaleDenominator = 120;

} // namespace

const wl_surface_listener TWlWindow::SurfaceListener = {
    .enter =
        [](void* Data, wl_surface*, wl_output* Output) {
            auto* Self = static_cast<TWlWindow*>(Data);
            Self->FEnteredOutputs.push_back(Output);
            Self->ScaleChanged();
        },
    .leave =
        [](void* Data, wl_surface*, wl_output* Output) {
            auto* Self = static_cast<TWlWindow*>(Data);
            std::erase(Self->FEnteredOutputs, Output);
            Self->ScaleChanged();
        },
};

const xdg_surface_listener TWlWindow::ShellSurfaceListener = {
    .configure = [](void* Data, xdg_surface*,
                    std::uint32_t Serial) { static_cast<TWlWindow*>(Data)->Configure(Serial); },
};

const xdg_toplevel_listener TWlWindow::ToplevelListener = {
    .configure =
        [](void* Data, xdg_toplevel*, std::int32_t Width, std::int32_t Height, wl_array*) {
            auto* Self = static_cast<TWlWindow*>(Data);
            Self->FPendingWidth = Width;
            Self->FPendingHeight = Height;
        },
    // The user asked the window to close, through the compositor's own means (its close
    // button, its key for it).
    .close =
        [](void* Data, xdg_toplevel*) {
            auto* Self = static_cast<TWlWindow*>(Data);
            Self->FPost({.Kind = TWindowEventKind::Close, .Window = Self->FId});
        },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const wl_callback_listener TWlWindow::FrameListener = {
    .done = [](void* Data, wl_callback*,
               std::uint32_t) { static_cast<TWlWindow*>(Data)->FrameDone(); },
};

const wp_fractional_scale_v1_listener TWlWindow::FractionalScaleListener = {
    .preferred_scale =
        [](void* Data, wp_fractional_scale_v1*, std::uint32_t Scale) {
            auto* Self = static_cast<TWlWindow*>(Data);
            Self->FScale120 = Scale;
            Self->ScaleChanged();
        },
};

TWlWindow::TWlWindow(TWlConnection& Connection, std::function<void(const TWindowEvent&)> Post,
                     TWindowId Id, const TWindowSettings& Settings)
    : FConnection(Connection), FPost(std::move(Post)), FId(Id), FColor(Settings.Color),
      FFullScreen(Settings.BorderStyle == bsNone && Settings.WindowState == wsMaximized),
      FWidth(std::max(1, Settings.Restored.Width())),
      FHeight(std::max(1, Settings.Restored.Height())) {
    FSurface = wl_compositor_create_surface(Connection.Compositor());
    wl_surface_add_listener(FSurface, &SurfaceListener, this);
    if (Connection.Viewporter() != nullptr && Connection.FractionalScale() != nullptr) {
        FViewport = wp_viewporter_get_viewport(Connection.Viewporter(), FSurface);
        FFractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(
            Connection.FractionalScale(), FSurface);
        wp_fractional_scale_v1_add_listener(FFractionalScale, &FractionalScaleListener, this);
    }
    FShellSurface = xdg_wm_base_get_xdg_surface(Connection.Shell(), FSurface);
    xdg_surface_add_listener(FShellSurface, &ShellSurfaceListener, this);
    FToplevel = xdg_surface_get_toplevel(FShellSurface);
    xdg_toplevel_add_listener(FToplevel, &ToplevelListener, this);
    xdg_toplevel_set_title(FToplevel, Settings.Title.c_str());
    xdg_toplevel_set_app_id(FToplevel, "pimzel");
    if (FFullScreen) {
        // We name no output, so the compositor puts the window where the user is (the output
        // with the pointer or the focus, as it decides).
        xdg_toplevel_set_fullscreen(FToplevel, nullptr);
    } else if (Settings.WindowState == wsMaximized) {
        xdg_toplevel_set_maximized(FToplevel);
    } else if (Settings.WindowState == wsMinimized) {
        xdg_toplevel_set_minimized(FToplevel);
    }
}

TWlWindow::~TWlWindow() {
    if (FFrame != nullptr) {
        wl_callback_destroy(FFrame);
    }
    FBuffers = {};
    xdg_toplevel_destroy(FToplevel);
    xdg_surface_destroy(FShellSurface);
    if (FFractionalScale != nullptr) {
        wp_fractional_scale_v1_destroy(FFractionalScale);
    }
    if (FViewport != nullptr) {
        wp_viewport_destroy(FViewport);
    }
    wl_surface_destroy(FSurface);
    FConnection.Flush();
}

double TWlWindow::ScaleFactor() const {
    if (FViewport != nullptr && FScale120 != 0) {
        return static_cast<double>(FScale120) / ScaleDenominator;
    }
    return FIntegerScale;
}

void TWlWindow::Show() {
    // The first commit has no buffer: the compositor answers it with the window's size, before
    // it answers the roundtrip that follows.
    wl_surface_commit(FSurface);
    if (!FConnection.Roundtrip(ConfigureTimeoutMs) || !FConfigured) {
        throw EPlatformError("the Wayland compositor did not give the window a size");
    }
    Present();
    FConnection.Flush();
    // With the first frame on its way, we make what the first movement would otherwise stop
    // for: the pointer's arrow. The second buffer waits until a frame needs it.
    FConnection.LoadCursor();
}

void TWlWindow::Configure(std::uint32_t Serial) {
    xdg_surface_ack_configure(FShellSurface, Serial);
    // A configure without a size leaves the size to us; we keep the one we have.
    if (FPendingWidth > 0 && FPendingHeight > 0) {
        FWidth = FPendingWidth;
        FHeight = FPendingHeight;
    }
    FConfigured = true;
    FitBuffers();
}

void TWlWindow::ScaleChanged() {
    int Scale = 1;
    for (const wl_output* Output : FEnteredOutputs) {
        Scale = std::max(Scale, FConnection.Outputs().ScaleOf(Output));
    }
    FIntegerScale = Scale;
    if (FConfigured) {
        FitBuffers();
    }
}

void TWlWindow::FitBuffers() {
    const double Factor = ScaleFactor();
    const int Width = static_cast<int>(std::lround(FWidth * Factor));
    const int Height = static_cast<int>(std::lround(FHeight * Factor));
    if (Width == FBufferWidth && Height == FBufferHeight && FBuffers[0] != nullptr) {
        return;
    }
    // A new size is a new window's contents: nothing drawn before is kept.
    FBuffers = {};
    FShown = nullptr;
    FDrawing = nullptr;
    FPending.Clear();
    FSecondRefused = false;
    FSpareRowsCopied = 0;
    FBufferWidth = Width;
    FBufferHeight = Height;
    // This runs in the compositor's handlers, which must not throw: a window without a buffer is
    // reported where the backend next presents.
    FBuffers[0] = TWlShmBuffer::Make(FConnection.Shm(), Width, Height, FFailure);
    if (FBuffers[0] == nullptr) {
        return;
    }
    FDrawing = FBuffers[0].get();
    FillRect(FDrawing->Surface(), FDrawing->Surface().Bounds(), FColor);
    FDamage.Clear();
    FDamage.Add(Bounds());
    if (FViewport != nullptr) {
        wp_viewport_set_destination(FViewport, FWidth, FHeight);
        wl_surface_set_buffer_scale(FSurface, 1);
    } else {
        wl_surface_set_buffer_scale(FSurface, FIntegerScale);
    }
}

TRect TWlWindow::Bounds() const {
    return {0, 0, FBufferWidth, FBufferHeight};
}

TWlShmBuffer* TWlWindow::Drawable() {
    // What is kept goes first: drawing goes on behind it until a buffer comes back.
    if (FDrawing == nullptr && FPending.IsEmpty()) {
        FDrawing = FreeBuffer();
    }
    return FDrawing;
}

TWlShmBuffer* TWlWindow::FreeBuffer() {
    if (FShown != nullptr && !FShown->Busy()) {
        return FShown;
    }
    for (const auto& Buffer : FBuffers) {
        if (Buffer != nullptr && Buffer.get() != FShown && !Buffer->Busy() &&
            (Buffer != FBuffers[1] || SpareReady())) {
            BringUpToDate(*Buffer);
            return Buffer.get();
        }
    }
    return nullptr;
}

TWlShmBuffer* TWlWindow::BufferForFrame() {
    if (TWlShmBuffer* Free = FreeBuffer()) {
        return Free;
    }
    if (FBuffers[1] == nullptr && !FSecondRefused) {
        std::string Reason;
        FBuffers[1] = TWlShmBuffer::Make(FConnection.Shm(), FBufferWidth, FBufferHeight, Reason);
        // Without the memory for a second buffer the window goes on with one.
        FSecondRefused = FBuffers[1] == nullptr;
        FSpareRowsCopied = 0;
    }
    if (FBuffers[1] == nullptr || !SpareReady()) {
        // The compositor lets go of the only buffer only for another, so it is drawn on while
        // held: what it shows meanwhile may be part old, part new, and the next frame puts it
        // right.
        return FShown;
    }
    // The compositor holds both: it lets go of the one shown before once it has taken the next.
    return nullptr;
}

void TWlWindow::PrepareSpare() {
    if (FBuffers[1] == nullptr || SpareReady() || FShown == nullptr) {
        return;
    }
    // What was committed since the copy began is in its stale region, copied when it is used.
    const int Rows = std::max(1, PrepareBytesPerTurn / (FBufferWidth * 4));
    const int Until = std::min(FBufferHeight, FSpareRowsCopied + Rows);
    CopyRect(FShown->Surface(), FBuffers[1]->Surface(), {0, FSpareRowsCopied, FBufferWidth, Until});
    FSpareRowsCopied = Until;
}

TWlShmBuffer& TWlWindow::DrawOnShown() {
    FPending.DrawInto(FShown->Surface());
    FDrawing = FShown;
    return *FShown;
}

void TWlWindow::BringUpToDate(TWlShmBuffer& Buffer) {
    // Before the first frame there is nothing shown to bring it up to.
    if (FShown == nullptr || FShown == &Buffer) {
        return;
    }
    for (const TRect& Rect : Buffer.Stale().Rects()) {
        CopyRect(FShown->Surface(), Buffer.Surface(), Rect);
    }
    Buffer.Stale().Clear();
}

// The buffer drawn into is memory like any other surface, filled by the layer's own rasteriser.
void TWlWindow::FillSpans(TColor Color, std::span<const TRowSpan> Spans) {
    if (FBuffers[0] == nullptr) {
        return;
    }
    if (TWlShmBuffer* Buffer = Drawable()) {
        TSurfaceDevice(Buffer->Surface()).FillSpans(Color, Spans);
    } else if (!FPending.FillSpans(Color, Spans, FShown->Surface())) {
        TSurfaceDevice(DrawOnShown().Surface()).FillSpans(Color, Spans);
    }
}

void TWlWindow::DrawImage(const TPixelSurface& Image, int Left, int Top) {
    if (FBuffers[0] == nullptr) {
        return;
    }
    if (TWlShmBuffer* Buffer = Drawable()) {
        TSurfaceDevice(Buffer->Surface()).DrawImage(Image, Left, Top);
    } else if (!FPending.DrawImage(Image, Left, Top, FShown->Surface())) {
        TSurfaceDevice(DrawOnShown().Surface()).DrawImage(Image, Left, Top);
    }
    Changed({Left, Top, Left + Image.Width, Top + Image.Height});
}

void TWlWindow::Present() {
    if (FBuffers[0] == nullptr && !FFailure.empty()) {
        FatalError(FFailure);
    }
    if (!FConfigured) {
        return;
    }
    PrepareSpare();
    const bool FrameDue = FFrame == nullptr;
    if (!FPending.IsEmpty()) {
        // What was kept goes into whichever buffer comes back first; a buffer is made for it
        // only once a frame is due.
        TWlShmBuffer* Buffer = FrameDue ? BufferForFrame() : FreeBuffer();
        if (Buffer != nullptr) {
            FPending.DrawInto(Buffer->Surface());
            FDrawing = Buffer;
        }
    }
    // While a frame is on its way, what is drawn waits for it: the compositor would show no
    // more of it sooner.
    if (FDamage.IsEmpty() || !FrameDue || FDrawing == nullptr) {
        ReleaseSpare();
        return;
    }
    Commit();
}

void TWlWindow::Commit() {
    TWlShmBuffer& Buffer = *FDrawing;
    wl_surface_attach(FSurface, Buffer.Handle(), 0, 0);
    for (const TRect& Rect : FDamage.Rects()) {
        wl_surface_damage_buffer(FSurface, Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
        for (const auto& Other : FBuffers) {
            if (Other != nullptr && Other.get() != &Buffer) {
                Other->Stale().Add(Rect);
            }
        }
    }
    FDamage.Clear();
    FFrame = wl_surface_frame(FSurface);
    wl_callback_add_listener(FFrame, &FrameListener, this);
    wl_surface_commit(FSurface);
    Buffer.Committed();
    FShown = &Buffer;
    FDrawing = nullptr;
    FLastCommit = std::chrono::steady_clock::now();
}

TWlShmBuffer* TWlWindow::Spare() const {
    for (const auto& Buffer : FBuffers) {
        if (Buffer != nullptr && Buffer.get() != FShown && Buffer.get() != FDrawing) {
            return Buffer.get();
        }
    }
    return nullptr;
}

int TWlWindow::RestTimeoutMs() const {
    const TWlShmBuffer* Buffer = Spare();
    // A spare the compositor holds goes when it lets go of it, which wakes the loop anyway.
    if (Buffer == nullptr || Buffer->Busy()) {
        return -1;
    }
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(
        FLastCommit + SpareLifetime - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(Left.count(), 0));
}

void TWlWindow::ReleaseSpare() {
    if (RestTimeoutMs() != 0) {
        return;
    }
    const TWlShmBuffer* Gone = Spare();
    for (auto& Buffer : FBuffers) {
        if (Buffer.get() == Gone) {
            Buffer.reset();
        }
    }
    // The one left is the first: a second is made where the first is held.
    if (FBuffers[0] == nullptr) {
        std::swap(FBuffers[0], FBuffers[1]);
    }
}

void TWlWindow::FrameDone() {
    wl_callback_destroy(FFrame);
    FFrame = nullptr;
    // The first frame done says the window is on the screen: what waits for that (the sound
    // libraries) would otherwise take the processor from the compositor while it draws it.
    if (!std::exchange(FShownPosted, true)) {
        FPost({.Kind = TWindowEventKind::Shown, .Window = FId});
    }
}
