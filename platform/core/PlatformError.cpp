/*
 * Prints the reason by its length, needing no terminating null, then exits.
 */
#include "platform/core/PlatformError.h"

#include <cstdio>
#include <cstdlib>

void FatalError(std::string_view Reason) {
    std::fprintf(stderr, "pimzel: %.*s\n", static_cast<int>(Reason.size()), Reason.data());
    std::exit(EXIT_FAILURE);
}
