#pragma once

// The message box as every backend shows it: where its text and its OK button go, and what is
// drawn for each state of the button. Sizes are in device pixels; Scale is device pixels per
// logical pixel (from the screen's DPI).

#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/LineBreaking.h"

// Every backend's button looks the same. The face is lighter than anything text drawn on
// clBtnFace can blend to, so it is the one patch of its colour in the box.
inline constexpr TColor clButtonFace{253, 253, 253};
inline constexpr TColor clButtonPressed{214, 214, 214};
inline constexpr TColor clButtonBorder{173, 173, 173};
inline constexpr TColor clFocusRing{0, 120, 215};
// The title bar a box draws where no window manager gives it one; darker than the button's face,
// so that its text cannot blend to that either.
inline constexpr TColor clTitleBar{205, 222, 240};

inline constexpr std::string_view MessageBoxButtonLabel = "OK";

struct TFontMetrics {
    int Ascent = 0;
    int Descent = 0;
    int Height = 0; // from one baseline to the next
};

struct TTextLine {
    std::string Text;
    int X = 0;
    int Baseline = 0;
};

struct TMessageBoxLayout {
    int Width = 0;
    int Height = 0;
    std::vector<TTextLine> Lines;
    TRect Button;
    TTextLine Label; // on the button
    int BorderWidth = 1;
    // A box that draws its own frame and title bar, with the caption on it.
    bool Framed = false;
    TRect TitleBar;
    TTextLine Caption;
};

// Text breaks at its line feeds and, where a line is wider than a box should be, between words
// (inside a word too long for a line of its own); invalid UTF-8 shows as U+FFFD. With an
// OwnCaption the box has a frame and a title bar of its own showing it, for where no window
// manager gives it those.
TMessageBoxLayout LayOutMessageBox(std::string_view Text, const TFontMetrics& Font,
                                   const TTextMeasure& Measure, double Scale,
                                   std::string_view OwnCaption = {});

struct TBoxFill {
    TRect Rect;
    TColor Color;
};

struct TBoxText {
    std::string_view Text;
    int X = 0;
    int Baseline = 0;
    TColor Color;
};

// What a backend draws, in this order, over the box's background of clBtnFace.
struct TMessageBoxScene {
    std::vector<TBoxFill> Fills;
    std::vector<TBoxText> Texts;
};

// The scene's texts point into Layout's, so Layout must outlive the scene.
TMessageBoxScene PaintMessageBox(const TMessageBoxLayout& Layout, bool ButtonPressed, bool Focused);
