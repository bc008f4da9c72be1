#include "platform/WindowSystem.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Modules.h"
#include "platform/PlatformError.h"
#include "platform/wayland/Backend.h"
#include "platform/x11/Backend.h"

namespace {

std::string_view Variable(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value != nullptr ? Value : "";
}

// The Wayland backend's libraries are loaded only where it is chosen.
std::unique_ptr<TWindowSystem> OpenWaylandModule() {
    const auto Open = FindModuleEntry<decltype(PimzelOpenWaylandWindowSystemV1)>(
        WaylandModuleName, OpenWaylandWindowSystemSymbol);
    if (Open == nullptr) {
        throw EPlatformError(std::string("cannot load the Wayland backend: ") + WaylandModuleName +
                             " beside the program is missing, broken or from another version");
    }
    return std::unique_ptr<TWindowSystem>(Open());
}

} // namespace

// The one place a backend is picked. X11 wherever there is an X display (on a Wayland desktop,
// XWayland provides one): it is the backend proved on every desktop so far. Wayland where only
// a Wayland compositor is there, or where PIMZEL_BACKEND=wayland asks for it.
TBackendChoice ChooseBackends(std::string_view Display, std::string_view WaylandDisplay,
                              std::string_view Forced) {
    if (Forced == "wayland" || (Forced.empty() && Display.empty() && !WaylandDisplay.empty())) {
        return {{TBackend::Wayland}, ""};
    }
    if (!Forced.empty() && Forced != "x11") {
        return {{},
                "PIMZEL_BACKEND=" + std::string(Forced) +
                    " names no window system (x11 or wayland)"};
    }
    if (Display.empty()) {
        return {{},
                Forced.empty()
                    ? "cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set"
                    : "cannot open the display: PIMZEL_BACKEND=x11 and DISPLAY is not set"};
    }
    return {{TBackend::X11}, ""};
}

std::unique_ptr<TWindowSystem> OpenWindowSystem() {
    const std::string_view Display = Variable("DISPLAY");
    const TBackendChoice Choice =
        ChooseBackends(Display, Variable("WAYLAND_DISPLAY"), Variable("PIMZEL_BACKEND"));
    if (Choice.Order.empty()) {
        throw EPlatformError(Choice.Refusal);
    }
    return Choice.Order.front() == TBackend::Wayland ? OpenWaylandModule()
                                                     : OpenX11WindowSystem(std::string(Display));
}
