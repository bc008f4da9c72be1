#include "platform/backends/BackendTable.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Modules.h"
#include "platform/PlatformError.h"
#include "platform/wayland/Backend.h"
#include "platform/x11/Backend.h"

// The one file that knows every backend. The layer below it only chooses among their names
// (ChooseBackends), so that it links none of them.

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
