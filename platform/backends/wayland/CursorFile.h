#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One image of a cursor from a theme's cursor file (the Xcursor format): premultiplied ARGB,
// with the hotspot the pointer's position is at.
struct TCursorImage {
    int Width = 0;
    int Height = 0;
    int HotX = 0;
    int HotY = 0;
    std::vector<std::uint32_t> Pixels;
};

// The folders cursor themes are looked for in, in order: XCURSOR_PATH's, else the ones
// libwayland-cursor and libXcursor look in, with ~ as $HOME.
std::vector<std::filesystem::path> CursorSearchPath();

// The file of cursor Name in Theme, or in the themes it inherits (their index.theme's
// Inherits, followed to a bounded depth, each theme once), looked for in each folder of Path.
std::optional<std::filesystem::path> FindCursorFile(std::string_view Theme, std::string_view Name,
                                                    std::span<const std::filesystem::path> Path);

// The first image of File of the size nearest Size; none if the file is not a cursor file or
// says more than it holds.
std::optional<TCursorImage> ReadCursorFile(const std::filesystem::path& File, int Size);
