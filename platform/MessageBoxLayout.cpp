#include "platform/MessageBoxLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// In logical pixels.
constexpr int Padding = 20;
constexpr int TextToButton = 18;
constexpr int MinTextWidth = 220;
constexpr int MaxTextWidth = 520;
constexpr int MinButtonWidth = 80;
constexpr int MinButtonHeight = 28;
constexpr int LabelPaddingX = 16;
constexpr int LabelPaddingY = 6;

// A message longer than this is cut: a box taller than the screen helps nobody.
constexpr std::size_t MaxLines = 30;
constexpr std::string_view Ellipsis = "\u2026";

// Never less than one pixel, so a thin border survives a small scale: 1 at 0.4 rounds to 0 and
// becomes 1, while 26 at 1.25 is 32.5 and becomes 33.
int Scaled(int Logical, double Scale) {
    return std::max(1, static_cast<int>(std::lround(Logical * Scale)));
}

// The length of the UTF-8 sequence at the start of Text, or 0 if none starts there.
std::size_t SequenceLength(std::string_view Text) {
    const auto Byte = [&Text](std::size_t Index) {
        return static_cast<unsigned char>(Text[Index]);
    };
    const unsigned char Lead = Byte(0);
    if (Lead < 0x80) {
        return 1;
    }
    std::size_t Length = 0;
    char32_t Code = 0;
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
        Code = Lead & 0x1Fu;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        Code = Lead & 0x0Fu;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Code = Lead & 0x07u;
    } else {
        return 0;
    }
    if (Text.size() < Length) {
        return 0;
    }
    for (std::size_t Index = 1; Index < Length; ++Index) {
        if ((Byte(Index) & 0xC0u) != 0x80u) {
            return 0;
        }
        Code = Code << 6 | (Byte(Index) & 0x3Fu);
    }
    const bool Overlong = (Length == 3 && Code < 0x800) || (Length == 4 && Code < 0x10000);
    const bool Surrogate = Code >= 0xD800 && Code <= 0xDFFF;
    return Overlong || Surrogate || Code > 0x10FFFF ? 0 : Length;
}

// Breaks Text into the lines a box shows, each no wider than MaxWidth where its words allow.
class TLineBreaker {
public:
    TLineBreaker(const TTextMeasure& Measure, int MaxWidth) : FMeasure(Measure), FMax(MaxWidth) {}

    void AddParagraph(std::string_view Paragraph) {
        std::string Line;
        std::size_t Start = 0;
        while (Start <= Paragraph.size() && !Full()) {
            const std::size_t End = std::min(Paragraph.find(' ', Start), Paragraph.size());
            const std::string_view Word = Paragraph.substr(Start, End - Start);
            Start = End + 1;
            if (Word.empty() && !Line.empty()) {
                continue;
            }
            std::string Candidate =
                Line.empty() ? std::string(Word) : Line + ' ' + std::string(Word);
            if (Line.empty() || FMeasure(Candidate) <= FMax) {
                Line = std::move(Candidate);
            } else {
                Push(std::move(Line));
                Line = Word;
            }
            while (!Full() && FMeasure(Line) > FMax) {
                const std::size_t Fits = FittingPrefix(Line);
                Push(Line.substr(0, Fits));
                Line.erase(0, Fits);
            }
        }
        if (Start <= Paragraph.size()) {
            FCut = true;
        }
        Push(std::move(Line));
    }

    // True once the box holds as many lines as it may; what is left is not shown.
    bool Full() const { return FLines.size() >= MaxLines; }
    void MarkCut() { FCut = true; }
    std::vector<std::string> Take() {
        if (FCut && !FLines.empty()) {
            FLines.back() += Ellipsis;
        }
        return std::move(FLines);
    }

private:
    void Push(std::string Line) {
        if (!Full()) {
            FLines.push_back(std::move(Line));
        } else if (!Line.empty()) {
            FCut = true;
        }
    }

    // The bytes of the longest run of whole characters at Line's start that fit, at least one.
    std::size_t FittingPrefix(std::string_view Line) const {
        std::size_t Fits = SequenceLength(Line);
        while (Fits < Line.size()) {
            const std::size_t Next = Fits + SequenceLength(Line.substr(Fits));
            if (FMeasure(Line.substr(0, Next)) > FMax) {
                break;
            }
            Fits = Next;
        }
        return Fits;
    }

    const TTextMeasure& FMeasure;
    int FMax;
    std::vector<std::string> FLines;
    bool FCut = false;
};

std::vector<std::string> BreakLines(std::string_view Text, const TTextMeasure& Measure,
                                    int MaxWidth) {
    std::string Clean = ValidUtf8(Text);
    std::replace(Clean.begin(), Clean.end(), '\t', ' ');
    TLineBreaker Breaker(Measure, MaxWidth);
    std::string_view Rest = Clean;
    while (!Breaker.Full()) {
        const std::size_t End = Rest.find('\n');
        std::string_view Paragraph = Rest.substr(0, End);
        if (Paragraph.ends_with('\r')) {
            Paragraph.remove_suffix(1);
        }
        Breaker.AddParagraph(Paragraph);
        if (End == std::string_view::npos) {
            return Breaker.Take();
        }
        Rest.remove_prefix(End + 1);
    }
    if (!Rest.empty()) {
        Breaker.MarkCut();
    }
    return Breaker.Take();
}

// The top and bottom strips take the full width and the side strips only the height between them,
// so no corner is filled twice.
void AddFrame(std::vector<TBoxFill>& Fills, const TRect& Outer, int Thickness, TColor Color) {
    const TRect& O = Outer;
    Fills.push_back({{O.Left, O.Top, O.Right, O.Top + Thickness}, Color});
    Fills.push_back({{O.Left, O.Bottom - Thickness, O.Right, O.Bottom}, Color});
    Fills.push_back({{O.Left, O.Top + Thickness, O.Left + Thickness, O.Bottom - Thickness}, Color});
    Fills.push_back(
        {{O.Right - Thickness, O.Top + Thickness, O.Right, O.Bottom - Thickness}, Color});
}

TRect Inset(const TRect& Rect, int By) {
    return {Rect.Left + By, Rect.Top + By, Rect.Right - By, Rect.Bottom - By};
}

} // namespace

TMessageBoxLayout LayOutMessageBox(std::string_view Text, const TFontMetrics& Font,
                                   const TTextMeasure& Measure, double Scale) {
    const int Pad = Scaled(Padding, Scale);
    const int LineHeight = std::max(Font.Height, Font.Ascent + Font.Descent);

    TMessageBoxLayout Layout;
    Layout.BorderWidth = Scaled(1, Scale);
    int TextWidth = Scaled(MinTextWidth, Scale);
    int Baseline = Pad + Font.Ascent;
    for (std::string& Line : BreakLines(Text, Measure, Scaled(MaxTextWidth, Scale))) {
        TextWidth = std::max(TextWidth, Measure(Line));
        Layout.Lines.push_back({std::move(Line), Pad, Baseline});
        Baseline += LineHeight;
    }
    const int TextHeight =
        LineHeight * static_cast<int>(std::max<std::size_t>(Layout.Lines.size(), 1));

    const int LabelWidth = Measure(MessageBoxButtonLabel);
    const int ButtonWidth =
        std::max(Scaled(MinButtonWidth, Scale), LabelWidth + 2 * Scaled(LabelPaddingX, Scale));
    const int ButtonHeight =
        std::max(Scaled(MinButtonHeight, Scale),
                 Font.Ascent + Font.Descent + 2 * Scaled(LabelPaddingY, Scale));
    Layout.Width = std::max(TextWidth, ButtonWidth) + 2 * Pad;
    const int ButtonTop = Pad + TextHeight + Scaled(TextToButton, Scale);
    Layout.Button = {Layout.Width - Pad - ButtonWidth, ButtonTop, Layout.Width - Pad,
                     ButtonTop + ButtonHeight};
    Layout.Height = Layout.Button.Bottom + Pad;
    Layout.Label = {std::string(MessageBoxButtonLabel),
                    Layout.Button.Left + (ButtonWidth - LabelWidth) / 2,
                    ButtonTop + (ButtonHeight - Font.Ascent - Font.Descent) / 2 + Font.Ascent};
    return Layout;
}

TMessageBoxScene PaintMessageBox(const TMessageBoxLayout& Layout, bool ButtonPressed,
                                 bool Focused) {
    TMessageBoxScene Scene;
    // Focused, the button wears a ring of twice the border's width in the border's place.
    const int Ring = Focused ? 2 * Layout.BorderWidth : Layout.BorderWidth;
    AddFrame(Scene.Fills, Layout.Button, Ring, Focused ? clFocusRing : clButtonBorder);
    Scene.Fills.push_back(
        {Inset(Layout.Button, Ring), ButtonPressed ? clButtonPressed : clButtonFace});
    for (const TTextLine& Line : Layout.Lines) {
        Scene.Texts.push_back({Line.Text, Line.X, Line.Baseline, clWindowText});
    }
    Scene.Texts.push_back({Layout.Label.Text, Layout.Label.X, Layout.Label.Baseline, clWindowText});
    return Scene;
}

std::string ValidUtf8(std::string_view Text) {
    std::string Valid;
    Valid.reserve(Text.size());
    while (!Text.empty()) {
        const std::size_t Length = SequenceLength(Text);
        if (Length == 0) {
            Valid += "\uFFFD";
            Text.remove_prefix(1);
        } else {
            Valid += Text.substr(0, Length);
            Text.remove_prefix(Length);
        }
    }
    return Valid;
}

TMessageBoxInput::TMessageBoxInput(std::span<const unsigned> KeysDown) {
    KeysDownAre(KeysDown);
}

void TMessageBoxInput::KeysDownAre(std::span<const unsigned> KeysDown) {
    FKeysDown.assign(KeysDown.begin(), KeysDown.end());
}

bool TMessageBoxInput::KeyPressed(unsigned Key, bool Closes) {
    if (std::find(FKeysDown.begin(), FKeysDown.end(), Key) != FKeysDown.end()) {
        return false; // a repeat
    }
    FKeysDown.push_back(Key);
    return Closes;
}

void TMessageBoxInput::KeyReleased(unsigned Key) {
    std::erase(FKeysDown, Key);
}

void TMessageBoxInput::PointerPressed(bool OnButton) {
    FPointerHeld = OnButton;
    FPointerOnButton = OnButton;
}

void TMessageBoxInput::PointerMoved(bool OnButton) {
    FPointerOnButton = OnButton;
}

bool TMessageBoxInput::PointerReleased(bool OnButton) {
    const bool Clicked = FPointerHeld && OnButton;
    FPointerHeld = false;
    FPointerOnButton = OnButton;
    return Clicked;
}
