#pragma once

#include <exception>
#include <utility>

// libwayland calls the listeners from C, and an exception must not unwind through its frames.
// A listener's body runs in Guarded, which keeps the first exception it throws instead; the
// connection throws it again once the dispatch has returned (TWlConnection). Until then the
// listeners do nothing more: what they would handle belongs to a state that is given up.

// The failure kept; the backend's listeners all run on the thread that dispatches the connection.
inline std::exception_ptr KeptListenerFailure;

template <class TBody> void Guarded(TBody&& Body) noexcept {
    if (KeptListenerFailure) {
        return;
    }
    try {
        Body();
    } catch (...) {
        KeptListenerFailure = std::current_exception();
    }
}

// Throws the failure a listener kept, if one did, and forgets it.
inline void RethrowListenerFailure() {
    if (KeptListenerFailure) {
        std::rethrow_exception(std::exchange(KeptListenerFailure, nullptr));
    }
}
