#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>

#include "platform/backends/wayland/ShmBuffer.h"

struct wl_cursor_theme;

// The desktop's arrow from its cursor theme (XCURSOR_THEME, XCURSOR_SIZE), shown while the
// pointer is over our surfaces: a client that sets none gets whatever the compositor last showed.
class TWlCursor {
public:
    TWlCursor(wl_compositor* Compositor, wl_shm* Shm);
    ~TWlCursor();
    TWlCursor(const TWlCursor&) = delete;
    TWlCursor& operator=(const TWlCursor&) = delete;

    // Reads the arrow unless it was read already. Only the arrow's own file is read, not the
    // theme: libwayland-cursor reads every cursor of it into shared memory (some 240 files and
    // 544 KiB for one arrow). Where the theme has no arrow we can read, the library's own arrow
    // is shown.
    void Load();
    // Shows the arrow for the pointer's entry with Serial.
    void Show(wl_pointer* Pointer, std::uint32_t Serial);

private:
    // The arrow of the theme's own file, if it has one we can read.
    bool LoadFromTheme(const char* Theme, int Size);

    wl_compositor* FCompositor;
    wl_shm* FShm;
    bool FLoaded = false;
    std::unique_ptr<TWlShmBuffer> FArrow;
    wl_cursor_theme* FTheme = nullptr;
    wl_buffer* FBuffer = nullptr;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::int32_t FHotX = 0;
    std::int32_t FHotY = 0;
    wl_surface* FSurface = nullptr;
};
