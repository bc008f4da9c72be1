#pragma once

#include <wayland-client.h>

#include <cstdint>

struct wl_cursor_theme;

// The desktop's arrow from its cursor theme (XCURSOR_THEME, XCURSOR_SIZE), shown while the
// pointer is over our surfaces: a client that sets none gets whatever the compositor last showed.
class TWlCursor {
public:
    TWlCursor(wl_compositor* Compositor, wl_shm* Shm);
    ~TWlCursor();
    TWlCursor(const TWlCursor&) = delete;
    TWlCursor& operator=(const TWlCursor&) = delete;

    // Reads the theme unless it was read already; the library reads all its cursors, which takes
    // some 20 ms with a full theme.
    void Load();
    // Shows the arrow for the pointer's entry with Serial.
    void Show(wl_pointer* Pointer, std::uint32_t Serial);

private:
    wl_compositor* FCompositor;
    wl_shm* FShm;
    wl_cursor_theme* FTheme = nullptr;
    wl_surface* FSurface = nullptr;
};
