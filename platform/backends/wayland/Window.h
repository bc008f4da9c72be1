#pragma once

#include <wayland-client.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends/wayland/ShmBuffer.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PendingPaint.h"
#include "platform/windowing/WindowMap.h"
#include "platform/windowing/WindowSystem.h"

struct xdg_surface;
struct xdg_toplevel;
struct wp_viewport;
struct wp_fractional_scale_v1;
class TWlConnection;

// A form's window is an xdg_toplevel whose contents we draw into wl_shm buffers at the output's
// scale. The compositor keeps what was shown, so only what was drawn since is sent, as damage,
// at most once a frame. Drawing never waits for the compositor: what is drawn while it holds
// every buffer is kept and drawn into the first that comes back.
class TWlWindow : public TNativeWindow, private TPaintDevice {
public:
    static constexpr std::size_t MaxDamagePerFrame = 64;

    // Post queues the window's own events as the compositor gives them (its close, its first
    // frame shown, once the compositor says it is), in order with the seat's input. The window
    // has its size once Show has had the compositor's first configure.
    TWlWindow(TWlConnection& Connection, std::function<void(const TWindowEvent&)> Post,
              TWindowId Id, const TWindowSettings& Settings);
    ~TWlWindow() override;

    TWindowId Id() const override { return FId; }
    void Show() override;
    TPaintDevice& PaintDevice() override { return *this; }
    // Sends what was drawn, unless a frame is still on its way: what is drawn meanwhile goes
    // with the first call after it. The backend calls it after handling what the compositor
    // sent, as the compositor's handlers themselves neither draw nor wait. It gives back the
    // spare buffer once the window has rested; a window left without a buffer ends the program
    // with the reason.
    void Present() override;
    // How long the event loop may sleep before Present has a spare buffer to give back, in
    // milliseconds; -1 where there is none to give back.
    int RestTimeoutMs() const;

    wl_surface* Surface() const { return FSurface; }
    double ScaleFactor() const;
    // The colour it is filled with where nothing is drawn.
    TColor Color() const { return FColor; }

private:
    static const wl_surface_listener SurfaceListener;
    static const struct xdg_surface_listener ShellSurfaceListener;
    static const struct xdg_toplevel_listener ToplevelListener;
    static const wl_callback_listener FrameListener;
    static const struct wp_fractional_scale_v1_listener FractionalScaleListener;

    // These draw for TPaintDevice, in buffer pixels.
    TRect Bounds() const override;
    double Scale() const override { return ScaleFactor(); }
    void FillSpans(TColor Color, std::span<const TRowSpan> Spans) override;
    void Changed(const TRect& Area) override { FDamage.Add(Intersect(Area, Bounds())); }
    void DrawImage(const TPixelSurface& Image, int Left, int Top) override;

    void Configure(std::uint32_t Serial);
    void ScaleChanged();
    // Makes the buffers fit the size and scale, starting afresh in the window's colour if either
    // changed.
    void FitBuffers();
    // Returns the buffer to draw on now: the one shown if the compositor let go of it, else
    // another brought up to date; null where the compositor holds them all.
    TWlShmBuffer* Drawable();
    // Returns a buffer the compositor does not hold, brought up to date; null where there is none.
    TWlShmBuffer* FreeBuffer();
    // Returns the buffer a frame that is due is drawn into: a free one, else a second one made
    // now, else, where there can be only one, the one shown; null while the compositor holds two.
    TWlShmBuffer* BufferForFrame();
    // Copies the next slice of what is shown into the second buffer while it is not ready.
    void PrepareSpare();
    bool SpareReady() const { return FSpareRowsCopied >= FBufferHeight; }
    // Where nothing more can be kept: draws what is kept into the buffer shown and goes on there.
    TWlShmBuffer& DrawOnShown();
    // Copies into Buffer what was shown from the others since it was last drawn on.
    void BringUpToDate(TWlShmBuffer& Buffer);
    // The buffer neither shown nor drawn on, if there is one.
    TWlShmBuffer* Spare() const;
    void ReleaseSpare();
    void Commit();
    void FrameDone();

    TWlConnection& FConnection;
    std::function<void(const TWindowEvent&)> FPost;
    TWindowId FId;
    TColor FColor;
    bool FFullScreen;
    wl_surface* FSurface = nullptr;
    xdg_surface* FShellSurface = nullptr;
    xdg_toplevel* FToplevel = nullptr;
    wp_viewport* FViewport = nullptr;
    wp_fractional_scale_v1* FFractionalScale = nullptr;

    // The logical size is the one the compositor configured, else the settings'.
    int FWidth;
    int FHeight;
    int FPendingWidth = 0;
    int FPendingHeight = 0;
    bool FConfigured = false;
    // The scale as the compositor prefers it, in 120ths, or the integer scale of the outputs the
    // surface is on.
    std::uint32_t FScale120 = 0;
    std::vector<wl_output*> FEnteredOutputs;
    int FIntegerScale = 1;

    // The buffers all have the current device size; FShown is the one shown last, FDrawing the
    // one being drawn on (null while what is drawn is kept in FPending). The first is there
    // from the first configure on, unless the memory for it could not be had (FFailure says
    // why); the second while it is needed.
    std::array<std::unique_ptr<TWlShmBuffer>, 2> FBuffers;
    TWlShmBuffer* FShown = nullptr;
    TWlShmBuffer* FDrawing = nullptr;
    bool FSecondRefused = false;
    // The rows of the second buffer copied from the one shown since it was made.
    int FSpareRowsCopied = 0;
    std::string FFailure;
    TPendingPaint FPending;
    std::chrono::steady_clock::time_point FLastCommit;
    int FBufferWidth = 0;
    int FBufferHeight = 0;
    // What changed since the last frame, as at most that many rectangles: each is a request, and
    // the library's buffer for them (4 KiB) must hold a frame's worth while the compositor is
    // busy.
    TDirtyRegion FDamage{MaxDamagePerFrame};
    wl_callback* FFrame = nullptr;
    // Whether the window was said to be shown: at its first frame done.
    bool FShownPosted = false;
};

// The forms' windows by their surfaces: where the seat's input on a surface goes.
using TWlWindows = TWindowMap<wl_surface*, TWlWindow>;
