/*
 * Shows the theme's arrow as the pointer's image, using one surface that lives as long as the
 * cursor object. Show calls Load itself, and a theme once loaded is reused.
 */
#include "platform/wayland/Cursor.h"

#include <wayland-cursor.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int DefaultSize = 24;

int ThemeSize() {
    const char* Size = std::getenv("XCURSOR_SIZE");
    const int Given = Size != nullptr ? std::atoi(Size) : 0;
    // Anything outside 1 to 256, or text that atoi reads as 0, falls back to the default: "48"
    // gives 48, "300" gives 24.
    return Given > 0 && Given <= 256 ? Given : DefaultSize;
}

} // namespace

TWlCursor::TWlCursor(wl_compositor* Compositor, wl_shm* Shm) : FCompositor(Compositor), FShm(Shm) {}

TWlCursor::~TWlCursor() {
    if (FSurface != nullptr) {
        wl_surface_destroy(FSurface);
    }
    if (FTheme != nullptr) {
        wl_cursor_theme_destroy(FTheme);
    }
}

void TWlCursor::Load() {
    if (FTheme != nullptr) {
        return;
    }
    // Without a theme installed the library has an arrow of its own.
    FTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), ThemeSize(), FShm);
    // After a failed load both pointers stay null, and the next call tries again.
    if (FTheme != nullptr) {
        FSurface = wl_compositor_create_surface(FCompositor);
    }
}

void TWlCursor::Show(wl_pointer* Pointer, std::uint32_t Serial) {
    Load();
    if (FTheme == nullptr) {
        return;
    }
    wl_cursor* Arrow = wl_cursor_theme_get_cursor(FTheme, "left_ptr");
    if (Arrow == nullptr) {
        Arrow = wl_cursor_theme_get_cursor(FTheme, "default");
    }
    if (Arrow == nullptr || Arrow->image_count == 0) {
        return;
    }
    // Only the first image is used, so an animated arrow stands still.
    wl_cursor_image* Image = Arrow->images[0];
    // The buffer belongs to the theme, so it is not destroyed here.
    wl_buffer* Buffer = wl_cursor_image_get_buffer(Image);
    if (Buffer == nullptr) {
        return;
    }
    wl_surface_attach(FSurface, Buffer, 0, 0);
    wl_surface_damage_buffer(FSurface, 0, 0, static_cast<std::int32_t>(Image->width),
                             static_cast<std::int32_t>(Image->height));
    wl_surface_commit(FSurface);
    wl_pointer_set_cursor(Pointer, Serial, FSurface, static_cast<std::int32_t>(Image->hotspot_x),
                          static_cast<std::int32_t>(Image->hotspot_y));
}
