#include "platform/backends/BackendTable.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/PlatformError.h"
#include "platform/process/ModuleTable.h"

// The one file that chooses a backend: each is a module, so that only the chosen one's libraries
// are mapped. The layer below it only chooses among their names (ChooseBackends).

namespace {

std::string_view Variable(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value != nullptr ? Value : "";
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
                       ? OpenModule(WaylandModule)
                       : OpenModule(X11Module, std::string(Display).c_str());
        } catch (const EPlatformError&) {
            if (Tried + 1 == Choice.Order.size()) {
                throw;
            }
        }
    }
}
