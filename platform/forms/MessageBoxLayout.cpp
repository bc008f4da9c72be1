/*
 * Works out in device pixels where each part of the message box goes, and lists the fills and
 * texts that show it. LayOutMessageBox goes from top to bottom: the optional frame and title bar,
 * the lines of text, then the button, which is placed from the right once the box's width is
 * known. PaintMessageBox turns a finished layout into a scene without measuring again, so one
 * layout serves each combination of pressed and focused.
 */
#include "platform/forms/MessageBoxLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Utf8.h"
#include "platform/graphics/LineBreaking.h"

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
constexpr int TitleBarHeight = 26;
constexpr int CaptionPaddingX = 10;

// A message longer than this is cut: a box taller than the screen helps nobody.
constexpr std::size_t MaxLines = 30;

// Rounds to the nearest pixel but gives at least 1, so a thin border does not vanish: 1 at a scale
// of 0.4 stays 1, and 26 at 1.5 becomes 39.
int Scaled(int Logical, double Scale) {
    return std::max(1, static_cast<int>(std::lround(Logical * Scale)));
}

// The top and bottom strips take the full width and the sides only the height between them, so no
// corner is filled twice. For a height of 50 and a thickness of 2 the sides run from 2 to 48.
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
                                   const TTextMeasure& Measure, double Scale,
                                   std::string_view OwnCaption) {
    const int Pad = Scaled(Padding, Scale);
    // The font's own line spacing, but never less than ascent plus descent, so that neighbouring
    // lines do not overlap.
    const int LineHeight = std::max(Font.Height, Font.Ascent + Font.Descent);
    const int TextHeightOfLine = Font.Ascent + Font.Descent;

    TMessageBoxLayout Layout;
    Layout.BorderWidth = Scaled(1, Scale);
    const bool Framed = !OwnCaption.empty();
    // With a frame and a title bar of its own, the box's contents start below them.
    const int Edge = Framed ? Layout.BorderWidth : 0;
    const int TitleHeight =
        Framed ? std::max(Scaled(TitleBarHeight, Scale), TextHeightOfLine + 2 * Scaled(4, Scale))
               : 0;
    const int Top = Edge + TitleHeight;

    int TextWidth = Scaled(MinTextWidth, Scale);
    int Baseline = Top + Pad + Font.Ascent;
    for (std::string& Line : BreakLines(Text, Measure, Scaled(MaxTextWidth, Scale), MaxLines)) {
        // Measured before the next step moves the string out of Line.
        TextWidth = std::max(TextWidth, Measure(Line));
        Layout.Lines.push_back({std::move(Line), Edge + Pad, Baseline});
        Baseline += LineHeight;
    }
    // An empty message still gets the height of one line.
    const int TextHeight =
        LineHeight * static_cast<int>(std::max<std::size_t>(Layout.Lines.size(), 1));

    const int LabelWidth = Measure(MessageBoxButtonLabel);
    const int ButtonWidth =
        std::max(Scaled(MinButtonWidth, Scale), LabelWidth + 2 * Scaled(LabelPaddingX, Scale));
    const int ButtonHeight = std::max(Scaled(MinButtonHeight, Scale),
                                      TextHeightOfLine + 2 * Scaled(LabelPaddingY, Scale));
    const std::string Caption = Framed ? ValidUtf8(OwnCaption) : std::string();
    const int CaptionX = Edge + Scaled(CaptionPaddingX, Scale);
    const int CaptionWidth = Framed ? Measure(Caption) + 2 * Scaled(CaptionPaddingX, Scale) : 0;
    // The widest of text, button and caption decides. At a scale of 1 a short text gives 220 + 2 *
    // 20 = 260, or 262 with a frame of one pixel on each side. The caption is not broken into
    // lines, so a long one widens the box.
    Layout.Width = std::max({TextWidth + 2 * Pad, ButtonWidth + 2 * Pad, CaptionWidth}) + 2 * Edge;
    const int ButtonTop = Top + Pad + TextHeight + Scaled(TextToButton, Scale);
    const int ButtonRight = Layout.Width - Edge - Pad;
    Layout.Button = {ButtonRight - ButtonWidth, ButtonTop, ButtonRight, ButtonTop + ButtonHeight};
    Layout.Height = Layout.Button.Bottom + Pad + Edge;
    // Centres the label on the button. With a button 28 high, an ascent of 12 and a descent of 4,
    // the text starts 6 below the button's top and its baseline lies at 18.
    Layout.Label = {std::string(MessageBoxButtonLabel),
                    Layout.Button.Left + (ButtonWidth - LabelWidth) / 2,
                    ButtonTop + (ButtonHeight - TextHeightOfLine) / 2 + Font.Ascent};
    if (Framed) {
        Layout.Framed = true;
        Layout.TitleBar = {Edge, Edge, Layout.Width - Edge, Edge + TitleHeight};
        Layout.Caption = {Caption, CaptionX,
                          Edge + (TitleHeight - TextHeightOfLine) / 2 + Font.Ascent};
    }
    return Layout;
}

TMessageBoxScene PaintMessageBox(const TMessageBoxLayout& Layout, bool ButtonPressed,
                                 bool Focused) {
    TMessageBoxScene Scene;
    if (Layout.Framed) {
        AddFrame(Scene.Fills, {0, 0, Layout.Width, Layout.Height}, Layout.BorderWidth,
                 clButtonBorder);
        Scene.Fills.push_back({Layout.TitleBar, clTitleBar});
        Scene.Texts.push_back(
            {Layout.Caption.Text, Layout.Caption.X, Layout.Caption.Baseline, clWindowText});
    }
    // Focused, the button wears a ring of twice the border's width in the border's place.
    const int Ring = Focused ? 2 * Layout.BorderWidth : Layout.BorderWidth;
    // The ring grows inwards from the button's edge, so focus changes neither the button's size
    // nor the place of its label.
    AddFrame(Scene.Fills, Layout.Button, Ring, Focused ? clFocusRing : clButtonBorder);
    // The face begins where the ring ends, so the two never cover the same pixel.
    Scene.Fills.push_back(
        {Inset(Layout.Button, Ring), ButtonPressed ? clButtonPressed : clButtonFace});
    for (const TTextLine& Line : Layout.Lines) {
        Scene.Texts.push_back({Line.Text, Line.X, Line.Baseline, clWindowText});
    }
    Scene.Texts.push_back({Layout.Label.Text, Layout.Label.X, Layout.Label.Baseline, clWindowText});
    return Scene;
}
