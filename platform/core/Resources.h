#pragma once

#include <optional>
#include <span>
#include <string_view>

using TResourceData = std::span<const unsigned char>;

// Registers data built into the executable under a name; cmake/Embed.cmake writes one of these
// for each embedded file.
class TResourceRegistration {
public:
    TResourceRegistration(std::string_view Name, TResourceData Data);
};

std::optional<TResourceData> FindResource(std::string_view Name);
