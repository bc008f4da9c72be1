#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/graphics/Graphics.h"

// A picture read from a file, its rows top to bottom.
struct TImage {
    int Width = 0;
    int Height = 0;
    std::vector<TColor> Pixels;
};

// Reads an uncompressed 24- or 32-bit Windows bitmap (an icon resource); nothing for anything
// else, truncated or implausibly large.
std::optional<TImage> ReadBitmap(std::span<const unsigned char> File);
