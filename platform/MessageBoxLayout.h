#pragma once

// The message box as every backend shows it: where its text and its OK button go, what is drawn
// for each state of the button, and how keys and the pointer close it. Sizes are in device
// pixels; Scale is device pixels per logical pixel (from the screen's DPI).

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Graphics.h"

// Every backend's button looks the same. The face is lighter than anything text drawn on
// clBtnFace can blend to, so it is the one patch of its colour in the box.
inline constexpr TColor clButtonFace{253, 253, 253};
inline constexpr TColor clButtonPressed{214, 214, 214};
inline constexpr TColor clButtonBorder{173, 173, 173};
inline constexpr TColor clFocusRing{0, 120, 215};

inline constexpr std::string_view MessageBoxButtonLabel = "OK";

struct TFontMetrics {
    int Ascent = 0;
    int Descent = 0;
    int Height = 0; // from one baseline to the next
};

// How far the pen moves for Text (valid UTF-8) in the box's font, in device pixels.
using TTextMeasure = std::function<int(std::string_view Text)>;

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
};

// Text breaks at its line feeds and, where a line is wider than a box should be, between words
// (inside a word too long for a line of its own); invalid UTF-8 shows as U+FFFD.
TMessageBoxLayout LayOutMessageBox(std::string_view Text, const TFontMetrics& Font,
                                   const TTextMeasure& Measure, double Scale);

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

// The scene refers to Layout's texts.
TMessageBoxScene PaintMessageBox(const TMessageBoxLayout& Layout, bool ButtonPressed, bool Focused);

// Text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view Text);

// When keys and the pointer close the box. Keys are the backend's ids of physical keys. A key
// that was already down when the box opened (the Escape that opened it, say) repeats; only a
// fresh press closes the box, and only a click that both starts and ends on the button.
class TMessageBoxInput {
public:
    explicit TMessageBoxInput(std::span<const unsigned> KeysDown = {});

    // The keys held now, as the window system tells when the box gets the keyboard.
    void KeysDownAre(std::span<const unsigned> KeysDown);
    // True if this press closes the box: Closes says it is Return, Space or Escape.
    bool KeyPressed(unsigned Key, bool Closes);
    void KeyReleased(unsigned Key);

    // The primary pointer button.
    void PointerPressed(bool OnButton);
    void PointerMoved(bool OnButton);
    // True if this release closes the box.
    bool PointerReleased(bool OnButton);

    bool ButtonLooksPressed() const { return FPointerHeld && FPointerOnButton; }

private:
    std::vector<unsigned> FKeysDown;
    bool FPointerHeld = false;
    bool FPointerOnButton = false;
};
