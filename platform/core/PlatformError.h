#pragma once

#include <stdexcept>
#include <string_view>

// The window system failed us: no display, no window.
class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ends the process for a failure nothing can recover from: one line on stderr, exit status 1.
[[noreturn]] void FatalError(std::string_view Reason);
