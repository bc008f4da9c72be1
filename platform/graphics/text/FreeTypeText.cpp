// The text renderer on fontconfig and FreeType: the module pimzel-text.so.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/PlatformError.h"
#include "platform/core/Utf8.h"
#include "platform/graphics/TextRenderer.h"
#include "platform/process/ModuleTable.h"

namespace {

// The file and face index fontconfig picks for the desktop's sans-serif.
std::pair<std::string, int> MatchSansSerif() {
    if (FcInit() == FcFalse) {
        throw EPlatformError("cannot read the font configuration (fontconfig)");
    }
    // Both substitutions must come before the match: they apply the configured aliases for
    // "sans-serif" and fill in what the pattern leaves open.
    FcPattern* Pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
    FcDefaultSubstitute(Pattern);
    FcResult Result = FcResultNoMatch;
    FcPattern* Match = FcFontMatch(nullptr, Pattern, &Result);
    FcPatternDestroy(Pattern);
    FcChar8* File = nullptr;
    int Index = 0;
    // The pattern has no owner that frees it, so it is destroyed by hand before the throw.
    if (Match == nullptr || FcPatternGetString(Match, FC_FILE, 0, &File) != FcResultMatch) {
        if (Match != nullptr) {
            FcPatternDestroy(Match);
        }
        throw EPlatformError("no font to draw text with (fontconfig found none)");
    }
    // One font file can hold several faces. Index stays 0, the first face, where the match names
    // none.
    FcPatternGetInteger(Match, FC_INDEX, 0, &Index);
    // File points into Match, so the path is copied into a string before Match is destroyed.
    std::pair<std::string, int> Found{reinterpret_cast<const char*>(File), Index};
    FcPatternDestroy(Match);
    return Found;
}

// The desktop's sans-serif through fontconfig, its glyphs rendered by FreeType.
class TFreeTypeText : public TTextRenderer {
public:
    TFreeTypeText(double Points, double Dpi);
    ~TFreeTypeText() override;
    TFreeTypeText(const TFreeTypeText&) = delete;
    TFreeTypeText& operator=(const TFreeTypeText&) = delete;

    int Ascent() const override;
    int Descent() const override;
    int LineHeight() const override;
    int Measure(std::string_view Text) override;
    void Draw(const TPixelSurface& Surface, std::string_view Text, int X, int Baseline,
              TColor Color) override;

private:
    FT_Library FLibrary = nullptr;
    FT_Face FFace = nullptr;
};

// The destructor does not run for an object whose constructor throws, so a failure to open the
// face has to release the library here.
TFreeTypeText::TFreeTypeText(double Points, double Dpi) {
    const auto [File, Index] = MatchSansSerif();
    if (FT_Init_FreeType(&FLibrary) != 0) {
        throw EPlatformError("cannot start FreeType");
    }
    if (FT_New_Face(FLibrary, File.c_str(), Index, &FFace) != 0) {
        FT_Done_FreeType(FLibrary);
        throw EPlatformError("cannot open the font " + File);
    }
    // A point is 1/72 inch, and adding 0.5 before the cast rounds to the nearest pixel: 11 points
    // at 96 dpi are 14.67, which gives 15. The lower limit of 1 keeps tiny sizes from becoming 0.
    const auto Pixels = static_cast<FT_UInt>(std::max(1.0, Points * Dpi / 72.0 + 0.5));
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(FFace, 0, Pixels);
}

TFreeTypeText::~TFreeTypeText() {
    // The face goes first, since closing the library also frees the faces still open in it.
    FT_Done_Face(FFace);
    FT_Done_FreeType(FLibrary);
}

int TFreeTypeText::Ascent() const {
    // FreeType's metrics count 64ths of a pixel; adding 63 before the shift rounds up, so 705
    // (just over 11 pixels) gives 12 and no part of a glyph's height is lost.
    return static_cast<int>((FFace->size->metrics.ascender + 63) >> 6);
}

int TFreeTypeText::Descent() const {
    // The descender is negative below the baseline, so it is negated to give a height: -193
    // becomes 4 pixels.
    return static_cast<int>((-FFace->size->metrics.descender + 63) >> 6);
}

int TFreeTypeText::LineHeight() const {
    return static_cast<int>((FFace->size->metrics.height + 63) >> 6);
}

// Adds up the same advances Draw moves its pen by, and like Draw skips characters that fail to
// load, so the two agree. NextCodePoint moves Offset on, which is why the loop has no step of its
// own.
int TFreeTypeText::Measure(std::string_view Text) {
    FT_Pos Advance = 0;
    for (std::size_t Offset = 0; Offset < Text.size();) {
        const char32_t Code = NextCodePoint(Text, Offset);
        if (FT_Load_Char(FFace, Code, FT_LOAD_DEFAULT) == 0) {
            Advance += FFace->glyph->advance.x;
        }
    }
    // Rounded once, to the nearest pixel, after summing: an advance of 100 64ths gives 2.
    return static_cast<int>((Advance + 32) >> 6);
}

void TFreeTypeText::Draw(const TPixelSurface& Surface, std::string_view Text, int X, int Baseline,
                         TColor Color) {
    FT_Pos Pen = static_cast<FT_Pos>(X) << 6;
    for (std::size_t Offset = 0; Offset < Text.size();) {
        const char32_t Code = NextCodePoint(Text, Offset);
        if (FT_Load_Char(FFace, Code, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot Glyph = FFace->glyph;
        const FT_Bitmap& Bitmap = Glyph->bitmap;
        // Only the glyph's place is rounded to whole pixels; Pen keeps its fraction, so rounding
        // errors do not add up along the line.
        const int Left = static_cast<int>((Pen + 32) >> 6) + Glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while surface rows count downwards, hence
        // the subtraction.
        const int Top = Baseline - Glyph->bitmap_top;
        for (unsigned Row = 0; Row < Bitmap.rows; ++Row) {
            const int Y = Top + static_cast<int>(Row);
            if (Y < 0 || Y >= Surface.Height) {
                continue;
            }
            for (unsigned Column = 0; Column < Bitmap.width; ++Column) {
                const int PixelX = Left + static_cast<int>(Column);
                // Coverage is read as one byte a pixel, from 0 to 255. Rows are pitch bytes apart,
                // which need not equal the width.
                const unsigned Coverage =
                    Bitmap.buffer[static_cast<int>(Row) * Bitmap.pitch + static_cast<int>(Column)];
                if (PixelX < 0 || PixelX >= Surface.Width || Coverage == 0) {
                    continue;
                }
                std::uint32_t& Pixel = Surface.Pixels[Y * Surface.Stride + PixelX];
                const TColor Under = Surface.Format.Unpack(Pixel);
                // A weighted mean, with 127 added to round to nearest: from 200 to 0 at coverage
                // 128 gives 25527 / 255, so 100. Full coverage gives exactly the new colour.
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

} // namespace

TTextRenderer* PIMZEL_MODULE_ENTRY(PimzelOpenTextRenderer)(std::string& Reason, double Points,
                                                           double Dpi) noexcept {
    // The constructor can throw and this function is noexcept, so an exception that got out would
    // end the process; construction therefore runs inside EnterModule, which also receives Reason.
    return EnterModule(Reason, [&] { return std::make_unique<TFreeTypeText>(Points, Dpi); });
}
