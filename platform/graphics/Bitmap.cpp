/*
 * Decodes an uncompressed bitmap held in memory into colours, row by row from the top. ReadBitmap
 * checks the header fields and then that all rows lie within the data before it reads a pixel.
 */
#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int MaxSide = 1024;

// Puts the value together byte by byte, lowest first, so the result does not depend on the
// machine's byte order. The caller makes sure that At + Size stays within Data.
std::uint32_t Little(std::span<const unsigned char> Data, std::size_t At, std::size_t Size) {
    std::uint32_t Value = 0;
    for (std::size_t I = 0; I < Size; ++I) {
        Value |= std::uint32_t{Data[At + I]} << (8 * I);
    }
    return Value;
}

} // namespace

std::optional<TImage> ReadBitmap(std::span<const unsigned char> File) {
    constexpr std::size_t HeadersSize = 14 + 40;
    if (File.size() < HeadersSize || File[0] != 'B' || File[1] != 'M') {
        return std::nullopt;
    }
    const std::uint32_t Offset = Little(File, 10, 4);
    const auto Width = static_cast<std::int32_t>(Little(File, 18, 4));
    const auto SignedHeight = static_cast<std::int32_t>(Little(File, 22, 4));
    const std::uint32_t BitsPerPixel = Little(File, 28, 2);
    const std::uint32_t Compression = Little(File, 30, 4);
    const int Height = std::abs(SignedHeight);
    if (Width <= 0 || Width > MaxSide || Height == 0 || Height > MaxSide ||
        (BitsPerPixel != 24 && BitsPerPixel != 32) || Compression != 0) {
        return std::nullopt;
    }
    const std::size_t BytesPerPixel = BitsPerPixel / 8;
    // Rows are padded to four bytes.
    const std::size_t Stride = (static_cast<std::size_t>(Width) * BytesPerPixel + 3) / 4 * 4;
    // Comparing Offset first keeps the subtraction from wrapping. A row of 5 pixels at 24 bits has
    // 15 bytes and a stride of 16, and the last row must have its padding too.
    if (Offset > File.size() ||
        (File.size() - Offset) / Stride < static_cast<std::size_t>(Height)) {
        return std::nullopt;
    }
    TImage Image{Width, Height, {}};
    Image.Pixels.reserve(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
    for (int Y = 0; Y < Height; ++Y) {
        // Stored bottom-up unless the height is negative.
        const int StoredRow = SignedHeight > 0 ? Height - 1 - Y : Y;
        const std::size_t Row = Offset + static_cast<std::size_t>(StoredRow) * Stride;
        for (int X = 0; X < Width; ++X) {
            const std::size_t At = Row + static_cast<std::size_t>(X) * BytesPerPixel;
            // The file stores blue, green, red; a fourth byte at 32 bits is ignored.
            Image.Pixels.push_back({File[At + 2], File[At + 1], File[At]});
        }
    }
    return Image;
}
