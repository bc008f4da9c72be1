#pragma once

#include <memory>
#include <string_view>

#include "platform/graphics/Graphics.h"

// Text for the layer's dialogs: the desktop's sans-serif font, antialiased, drawn into pixels in
// memory the same way on every window system. The font libraries (fontconfig, FreeType) are
// in a module of their own, opened with the first dialog, so the start does without them.
class TTextRenderer {
public:
    virtual ~TTextRenderer() = default;

    virtual int Ascent() const = 0;
    virtual int Descent() const = 0;
    virtual int LineHeight() const = 0; // from one baseline to the next
    // How far the pen moves for Text (UTF-8), in pixels.
    virtual int Measure(std::string_view Text) = 0;
    // Draws Text with its baseline at Baseline, starting at X, blending Color over what is there.
    virtual void Draw(const TPixelSurface& Surface, std::string_view Text, int X, int Baseline,
                      TColor Color) = 0;
};

// The font at Points for Dpi; throws EPlatformError where the module is missing or there is no
// font to open.
std::unique_ptr<TTextRenderer> OpenTextRenderer(double Points, double Dpi);
