#include "platform/MessageBox.h"

#include <cstdio>

TMessageBoxResult WriteMessageToStderr(std::string_view Text, std::string_view Caption) {
    // The views need not end in a NUL, so their lengths are passed as precisions.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(Caption.size()), Caption.data(),
                 static_cast<int>(Text.size()), Text.data());
    return {};
}
