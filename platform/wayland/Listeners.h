#pragma once

#include <exception>

// libwayland calls the listeners from C, and an exception must not unwind through its frames.
// A listener's body runs in Guarded, which keeps the first exception it throws instead; the
// connection throws it again once the dispatch has returned (TWlConnection). Until then the
// listeners do nothing more: what they would handle belongs to a state that is given up.
void KeepListenerFailure(std::exception_ptr Failure) noexcept;
bool ListenerFailed() noexcept;
// Throws the failure a listener kept, if one did, and forgets it.
void RethrowListenerFailure();

template <class TBody> void Guarded(TBody&& Body) noexcept {
    if (ListenerFailed()) {
        return;
    }
    try {
        Body();
    } catch (...) {
        KeepListenerFailure(std::current_exception());
    }
}
