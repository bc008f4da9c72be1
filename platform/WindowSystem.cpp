#include "platform/WindowSystem.h"

#include <cstdlib>

#include "platform/PlatformError.h"
#include "platform/x11/Backend.h"

// The one place a backend is picked. X11 wherever there is an X display (on a Wayland desktop,
// XWayland provides one); a native Wayland backend would be chosen here when only
// WAYLAND_DISPLAY is set.
std::unique_ptr<TWindowSystem> OpenWindowSystem() {
    const char* Display = std::getenv("DISPLAY");
    if (Display == nullptr || *Display == '\0') {
        throw EPlatformError("cannot open the display: DISPLAY is not set (on a Wayland desktop, "
                             "XWayland provides it)");
    }
    return OpenX11WindowSystem(Display);
}
