#include "platform/wayland/Listeners.h"

#include <utility>

namespace {

// The backend's listeners all run on the thread that dispatches the connection.
std::exception_ptr KeptFailure;

} // namespace

void KeepListenerFailure(std::exception_ptr Failure) noexcept {
    if (!KeptFailure) {
        KeptFailure = std::move(Failure);
    }
}

bool ListenerFailed() noexcept {
    return static_cast<bool>(KeptFailure);
}

void RethrowListenerFailure() {
    if (KeptFailure) {
        std::rethrow_exception(std::exchange(KeptFailure, nullptr));
    }
}
