#include "platform/Resources.h"

#include <utility>
#include <vector>

namespace {

// Filled while static objects are constructed, before main; read only after.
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
