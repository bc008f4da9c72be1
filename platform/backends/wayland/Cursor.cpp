/*
 * Provides the pointer's arrow and shows it on a surface of its own. Load runs once, either
 * through LoadCursor on the connection or at the first Show, and tries the theme's cursor file
 * before falling back to libwayland-cursor. Both ways fill the same buffer, size and hotspot
 * fields, which Show then uses without knowing their source. With no arrow found there is no
 * surface, and Show does nothing.
 */
#include "platform/backends/wayland/Cursor.h"

#include <wayland-cursor.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "platform/backends/wayland/CursorFile.h"

namespace {

constexpr int DefaultSize = 24;

// Text that is no number reads as 0 and, like a size outside 1 to 256, gives the default: "48"
// gives 48, "abc" and "512" give 24.
int ThemeSize() {
    const char* Size = std::getenv("XCURSOR_SIZE");
    const int Given = Size != nullptr ? std::atoi(Size) : 0;
    return Given > 0 && Given <= 256 ? Given : DefaultSize;
}

} // namespace

TWlCursor::TWlCursor(wl_compositor* Compositor, wl_shm* Shm) : FCompositor(Compositor), FShm(Shm) {}

// FBuffer is not destroyed by itself: it belongs to FArrow or to the theme, whichever supplied it.
// The surface that shows it goes first.
TWlCursor::~TWlCursor() {
    if (FSurface != nullptr) {
        wl_surface_destroy(FSurface);
    }
    FArrow.reset();
    if (FTheme != nullptr) {
        wl_cursor_theme_destroy(FTheme);
    }
}

void TWlCursor::Load() {
    // Marked as loaded before the attempt, so a failed load is not repeated at each entry of the
    // pointer.
    if (std::exchange(FLoaded, true)) {
        return;
    }
    const char* Theme = std::getenv("XCURSOR_THEME");
    const int Size = ThemeSize();
    // It is loaded on the pointer's entry too, in the compositor's handlers: no throw leaves it.
    bool Loaded = false;
    try {
        Loaded = LoadFromTheme(Theme != nullptr && *Theme != '\0' ? Theme : "default", Size);
    } catch (const std::exception&) {
        Loaded = false;
    }
    if (!Loaded) {
        // Without a theme installed the library has an arrow of its own.
        FTheme = wl_cursor_theme_load(Theme, Size, FShm);
        wl_cursor* Arrow = nullptr;
        for (const char* Name : {"left_ptr", "default"}) {
            if (Arrow == nullptr && FTheme != nullptr) {
                Arrow = wl_cursor_theme_get_cursor(FTheme, Name);
            }
        }
        if (Arrow == nullptr || Arrow->image_count == 0) {
            // FSurface stays null here, which is how Show knows there is no arrow.
            return;
        }
        wl_cursor_image* Image = Arrow->images[0];
        FBuffer = wl_cursor_image_get_buffer(Image);
        FWidth = static_cast<std::int32_t>(Image->width);
        FHeight = static_cast<std::int32_t>(Image->height);
        FHotX = static_cast<std::int32_t>(Image->hotspot_x);
        FHotY = static_cast<std::int32_t>(Image->hotspot_y);
    }
    if (FBuffer != nullptr) {
        FSurface = wl_compositor_create_surface(FCompositor);
    }
}

bool TWlCursor::LoadFromTheme(const char* Theme, int Size) {
    const auto Path = CursorSearchPath();
    std::optional<TCursorImage> Image;
    // The second name is tried only while the first has given no image.
    for (const char* Name : {"left_ptr", "default"}) {
        if (!Image) {
            if (const auto File = FindCursorFile(Theme, Name, Path)) {
                Image = ReadCursorFile(*File, Size);
            }
        }
    }
    std::string Reason;
    // Reason is not passed on, since a failure here only leads Load to its fallback.
    if (!Image || !(FArrow = TWlShmBuffer::Make(FShm, Image->Width, Image->Height, Reason,
                                                TWlShmBuffer::TUse::Cursor))) {
        return false;
    }
    std::copy(Image->Pixels.begin(), Image->Pixels.end(), FArrow->Surface().Pixels);
    FBuffer = FArrow->Handle();
    FWidth = Image->Width;
    FHeight = Image->Height;
    FHotX = Image->HotX;
    FHotY = Image->HotY;
    return true;
}

// Serial must be that of the pointer's enter event, or the compositor ignores the request.
void TWlCursor::Show(wl_pointer* Pointer, std::uint32_t Serial) {
    Load();
    if (FSurface == nullptr) {
        return;
    }
    wl_surface_attach(FSurface, FBuffer, 0, 0);
    // Damage in buffer pixels needs a version 4 surface, which the connection ensures by binding
    // wl_compositor at 4.
    wl_surface_damage_buffer(FSurface, 0, 0, FWidth, FHeight);
    wl_surface_commit(FSurface);
    wl_pointer_set_cursor(Pointer, Serial, FSurface, FHotX, FHotY);
}
