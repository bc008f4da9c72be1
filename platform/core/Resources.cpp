#include "platform/core/Resources.h"

#include <utility>
#include <vector>

namespace {

// The registry is filled while static objects are constructed, before main, and read only after.
// It is a function's static, so that it exists before the first registration whatever the order
// in which the files' static objects are constructed.
std::vector<std::pair<std::string_view, TResourceData>>& Registry() {
    static std::vector<std::pair<std::string_view, TResourceData>> Entries;
    return Entries;
}

} // namespace

TResourceRegistration::TResourceRegistration(std::string_view Name, TResourceData Data) {
    Registry().emplace_back(Name, Data);
}

std::optional<TResourceData> FindResource(std::string_view Name) {
    for (const auto& [Each, Data] : Registry()) {
        if (Each == Name) {
            return Data;
        }
    }
    return std::nullopt;
}
