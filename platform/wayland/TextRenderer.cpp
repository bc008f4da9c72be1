/*
 * Finds the font file through fontconfig, opens it with FreeType at a fixed pixel size and keeps
 * that one face for measuring and drawing. Measure and Draw both walk the text with NextCodePoint
 * and load one glyph at a time into the face's single glyph slot, so a glyph is used up before the
 * next is loaded. Pen positions stay in FreeType's 1/64 pixels and are rounded only where whole
 * pixels are needed.
 */
#include "platform/wayland/TextRenderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/PlatformError.h"

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// The next code point of Text from Offset on, moving Offset past it; a malformed sequence is one
// replacement character per byte.
char32_t NextCodePoint(std::string_view Text, std::size_t& Offset) {
    // Offset must be below Text.size() on entry; it moves by at least one byte, so the callers'
    // loops end.
    const auto Lead = static_cast<unsigned char>(Text[Offset++]);
    if (Lead < 0x80) {
        return Lead;
    }
    const int Length = Lead >= 0xF0 ? 3 : Lead >= 0xE0 ? 2 : Lead >= 0xC0 ? 1 : -1;
    if (Length < 0 || Offset + static_cast<std::size_t>(Length) > Text.size()) {
        return ReplacementCharacter;
    }
    // The mask keeps the lead byte's payload bits. For E2 82 AC, Length is 2 and the mask 0x0F,
    // which gives 2, then 0x82, then 0x20AC.
    char32_t Code = Lead & (0x3F >> Length);
    for (int Each = 0; Each < Length; ++Each) {
        const auto Next = static_cast<unsigned char>(Text[Offset + static_cast<std::size_t>(Each)]);
        if ((Next & 0xC0) != 0x80) {
            // Offset is still just past the lead byte, so the bytes after it are decoded afresh
            // and a valid character among them is not lost.
            return ReplacementCharacter;
        }
        Code = Code << 6 | (Next & 0x3F);
    }
    Offset += static_cast<std::size_t>(Length);
    return Code;
}

// The file and face index fontconfig picks for the desktop's sans-serif.
std::pair<std::string, int> MatchSansSerif() {
    if (FcInit() == FcFalse) {
        throw EPlatformError("cannot read the font configuration (fontconfig)");
    }
    FcPattern* Pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
    FcDefaultSubstitute(Pattern);
    FcResult Result = FcResultNoMatch;
    FcPattern* Match = FcFontMatch(nullptr, Pattern, &Result);
    FcPatternDestroy(Pattern);
    FcChar8* File = nullptr;
    int Index = 0;
    if (Match == nullptr || FcPatternGetString(Match, FC_FILE, 0, &File) != FcResultMatch) {
        if (Match != nullptr) {
            FcPatternDestroy(Match);
        }
        throw EPlatformError("no font to draw text with (fontconfig found none)");
    }
    FcPatternGetInteger(Match, FC_INDEX, 0, &Index);
    // File points into Match, so the path is copied before the pattern is destroyed. Index stays 0
    // if the pattern has none.
    std::pair<std::string, int> Found{reinterpret_cast<const char*>(File), Index};
    FcPatternDestroy(Match);
    return Found;
}

} // namespace

TTextRenderer::TTextRenderer(double Points, double Dpi) {
    const auto [File, Index] = MatchSansSerif();
    if (FT_Init_FreeType(&FLibrary) != 0) {
        throw EPlatformError("cannot start FreeType");
    }
    if (FT_New_Face(FLibrary, File.c_str(), Index, &FFace) != 0) {
        // The destructor does not run when a constructor throws, so the library is freed here.
        FT_Done_FreeType(FLibrary);
        throw EPlatformError("cannot open the font " + File);
    }
    // A point is 1/72 inch, and the cast after adding 0.5 rounds to the nearest pixel: 10 points
    // at 96 dpi are 13.33, so 13.
    const auto Pixels = static_cast<FT_UInt>(std::max(1.0, Points * Dpi / 72.0 + 0.5));
    FT_Set_Pixel_Sizes(FFace, 0, Pixels);
}

TTextRenderer::~TTextRenderer() {
    FT_Done_Face(FFace);
    FT_Done_FreeType(FLibrary);
}

int TTextRenderer::Ascent() const {
    // Adding 63 before the shift rounds up, so that no part of a pixel row is cut: 800/64 is 12.5
    // and gives 13.
    return static_cast<int>((FFace->size->metrics.ascender + 63) >> 6);
}

int TTextRenderer::Descent() const {
    // FreeType's descender is negative below the baseline, hence the sign change.
    return static_cast<int>((-FFace->size->metrics.descender + 63) >> 6);
}

int TTextRenderer::LineHeight() const {
    return static_cast<int>((FFace->size->metrics.height + 63) >> 6);
}

int TTextRenderer::Measure(std::string_view Text) {
    FT_Pos Advance = 0;
    for (std::size_t Offset = 0; Offset < Text.size();) {
        const char32_t Code = NextCodePoint(Text, Offset);
        // A glyph that fails to load adds no width, just as Draw skips it without moving the pen.
        if (FT_Load_Char(FFace, Code, FT_LOAD_DEFAULT) == 0) {
            Advance += FFace->glyph->advance.x;
        }
    }
    return static_cast<int>((Advance + 32) >> 6);
}

void TTextRenderer::Draw(const TPixelSurface& Surface, std::string_view Text, int X, int Baseline,
                         TColor Color) {
    FT_Pos Pen = static_cast<FT_Pos>(X) << 6;
    for (std::size_t Offset = 0; Offset < Text.size();) {
        const char32_t Code = NextCodePoint(Text, Offset);
        if (FT_Load_Char(FFace, Code, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot Glyph = FFace->glyph;
        const FT_Bitmap& Bitmap = Glyph->bitmap;
        // Only the glyph's position is rounded, not Pen itself, so rounding errors do not add up
        // along the line.
        const int Left = static_cast<int>((Pen + 32) >> 6) + Glyph->bitmap_left;
        const int Top = Baseline - Glyph->bitmap_top;
        for (unsigned Row = 0; Row < Bitmap.rows; ++Row) {
            const int Y = Top + static_cast<int>(Row);
            if (Y < 0 || Y >= Surface.Height) {
                continue;
            }
            for (unsigned Column = 0; Column < Bitmap.width; ++Column) {
                const int PixelX = Left + static_cast<int>(Column);
                const unsigned Coverage =
                    Bitmap.buffer[static_cast<int>(Row) * Bitmap.pitch + static_cast<int>(Column)];
                if (PixelX < 0 || PixelX >= Surface.Width || Coverage == 0) {
                    continue;
                }
                std::uint32_t& Pixel = Surface.Pixels[Y * Surface.Stride + PixelX];
                const TColor Under = Surface.Format.Unpack(Pixel);
                // Adding 127 rounds the division to nearest. Coverage 255 gives To exactly; From
                // 200, To 0 and Coverage 64 give 150.
                const auto Blend = [Coverage](std::uint8_t From, std::uint8_t To) {
                    return static_cast<std::uint8_t>(
                        (From * (255 - Coverage) + To * Coverage + 127) / 255);
                };
                Pixel = Surface.Format.Pack(
                    {Blend(Under.R, Color.R), Blend(Under.G, Color.G), Blend(Under.B, Color.B)});
            }
        }
        Pen += Glyph->advance.x;
    }
}
