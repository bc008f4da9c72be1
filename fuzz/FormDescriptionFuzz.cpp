// The stored window description reader on any text: it reads it or says which line it cannot,
// and never crashes, hangs or throws anything else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/forms/FormDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    try {
        ParseFormDescription(std::string_view(reinterpret_cast<const char*>(Data), Size));
    } catch (const EDescriptionError&) {
    }
    return 0;
}
