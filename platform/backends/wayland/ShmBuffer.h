#pragma once

#include <wayland-client.h>

#include <memory>
#include <string>

#include "platform/graphics/Graphics.h"

// A buffer of 32-bit pixels in memory shared with the compositor. The compositor reads it from
// the moment it is committed until it says it released it; meanwhile it is not drawn on.
class TWlShmBuffer {
public:
    // A window's pixels are opaque; a cursor's have alpha, premultiplied.
    enum class TUse { Window, Cursor };

    // Returns null where the memory cannot be had, with the reason in Reason: it is made where
    // the compositor's handlers call, which must not throw.
    static std::unique_ptr<TWlShmBuffer> Make(wl_shm* Shm, int Width, int Height,
                                              std::string& Reason, TUse Use = TUse::Window);
    ~TWlShmBuffer();
    TWlShmBuffer(const TWlShmBuffer&) = delete;
    TWlShmBuffer& operator=(const TWlShmBuffer&) = delete;

    wl_buffer* Handle() const { return FHandle; }
    const TPixelSurface& Surface() const { return FSurface; }
    bool Busy() const { return FBusy; }
    // Hands the buffer to the compositor, until it releases it.
    void Committed() { FBusy = true; }

    // What was shown from other buffers since this one was last drawn on: it has to be brought
    // up to date there before it is drawn on again.
    TDirtyRegion& Stale() { return FStale; }

private:
    static const wl_buffer_listener Listener;
    TWlShmBuffer(wl_buffer* Handle, const TPixelSurface& Surface, std::size_t Bytes);

    wl_buffer* FHandle;
    TPixelSurface FSurface;
    std::size_t FBytes;
    bool FBusy = false;
    TDirtyRegion FStale{1024};
};
