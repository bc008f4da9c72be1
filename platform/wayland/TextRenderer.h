#pragma once

#include <string_view>

#include "platform/Graphics.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

// Text in the desktop's default sans-serif font (fontconfig's choice), antialiased by FreeType,
// drawn into pixels in memory.
class TTextRenderer {
public:
    // Opens the font at Points for Dpi; throws EPlatformError if there is none to open.
    TTextRenderer(double Points, double Dpi);
    ~TTextRenderer();
    TTextRenderer(const TTextRenderer&) = delete;
    TTextRenderer& operator=(const TTextRenderer&) = delete;

    int Ascent() const;
    int Descent() const;
    int LineHeight() const;
    // How far the pen moves for Text (UTF-8), in pixels.
    int Measure(std::string_view Text);
    // Draws Text with its baseline at Baseline, starting at X, blending Color over what is there.
    void Draw(const TPixelSurface& Surface, std::string_view Text, int X, int Baseline,
              TColor Color);

private:
    FT_Library FLibrary = nullptr;
    FT_Face FFace = nullptr;
};
