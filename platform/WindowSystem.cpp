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

std::unique_ptr<TWindowSystem> OpenWindowSystem() {
    const std::string_view Display = Variable("DISPLAY");
    const TBackendChoice Choice =
        ChooseBackends(Display, Variable("WAYLAND_DISPLAY"), Variable("PIMZEL_BACKEND"));
    if (Choice.Order.empty()) {
        throw EPlatformError(Choice.Refusal);
    }
    // Each but the last is tried quietly: where it fails, the next one is what the user gets, and
    // its failure, if it fails too, is the one said.
    for (std::size_t Tried = 0;; ++Tried) {
        try {
            return Choice.Order[Tried] == TBackend::Wayland
                       ? OpenWaylandModule()
                       : OpenX11WindowSystem(std::string(Display));
        } catch (const EPlatformError&) {
            if (Tried + 1 == Choice.Order.size()) {
                throw;
            }
        }
    }
}
