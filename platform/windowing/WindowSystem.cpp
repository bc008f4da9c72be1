#include "platform/windowing/WindowSystem.h"

#include <string>
#include <string_view>

// The one place a backend is picked. Wayland wherever a compositor is named, also where an X
// display is there too (a Wayland desktop sets DISPLAY for XWayland): natively the compositor
// neither scales the picture nor turns touches into clicks for us, and a motion costs the desktop
// less than through XWayland. The X display, if there is one, is the fallback where the compositor
// cannot be reached. PIMZEL_BACKEND names one backend and nothing else.
TBackendChoice ChooseBackends(std::string_view Display, std::string_view WaylandDisplay,
                              std::string_view Forced) {
    if (Forced == "wayland") {
        return {{TBackend::Wayland}, ""};
    }
    if (Forced == "x11") {
        if (Display.empty()) {
            return {{}, "cannot open the display: PIMZEL_BACKEND=x11 and DISPLAY is not set"};
        }
        return {{TBackend::X11}, ""};
    }
    if (!Forced.empty()) {
        return {{},
                "PIMZEL_BACKEND=" + std::string(Forced) +
                    " names no window system (x11 or wayland)"};
    }
    TBackendChoice Choice;
    if (!WaylandDisplay.empty()) {
        Choice.Order.push_back(TBackend::Wayland);
    }
    if (!Display.empty()) {
        Choice.Order.push_back(TBackend::X11);
    }
    if (Choice.Order.empty()) {
        Choice.Refusal = "cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    return Choice;
}
