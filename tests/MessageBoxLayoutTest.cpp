#include "platform/forms/MessageBoxLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Utf8.h"

namespace {

constexpr std::string_view Hint = "Sie können das Programm nur mit Alt-F4 beenden";

// A font of fixed advance: 7 px a character at scale 1.
struct TFakeFont {
    double Scale = 1;

    TFontMetrics Metrics() const { return {Px(11), Px(3), Px(15)}; }
    // The function returned refers to this font, so it must not be used after the font is gone. A
    // temporary such as TFakeFont{} lives to the end of the full expression, so through the call
    // of LayOut.
    TTextMeasure Measure() const {
        return [this](std::string_view Text) {
            int Characters = 0;
            for (std::size_t Offset = 0; Offset < Text.size(); ++Characters) {
                NextCodePoint(Text, Offset);
            }
            return Characters * Px(7);
        };
    }
    TMessageBoxLayout LayOut(std::string_view Text) const {
        return LayOutMessageBox(Text, Metrics(), Measure(), Scale);
    }
    // Drops the fraction: at scale 1.5 a character is 10 px wide, not 10.5.
    int Px(int Logical) const { return static_cast<int>(Logical * Scale); }
};

bool Inside(const TRect& Inner, const TRect& Outer) {
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
           Inner.Bottom <= Outer.Bottom;
}

TRect Inset(const TRect& Rect, int By) {
    return {Rect.Left + By, Rect.Top + By, Rect.Right - By, Rect.Bottom - By};
}

// Reaches from Ascent above the baseline to Descent below it: at scale 1 a baseline of 40 gives 29
// to 43.
TRect InkOf(const TTextLine& Line, const TFakeFont& Font) {
    return {Line.X, Line.Baseline - Font.Metrics().Ascent, Line.X + Font.Measure()(Line.Text),
            Line.Baseline + Font.Metrics().Descent};
}

std::vector<std::string> TextsOf(const TMessageBoxLayout& Layout) {
    std::vector<std::string> Texts;
    for (const TTextLine& Line : Layout.Lines) {
        Texts.push_back(Line.Text);
    }
    return Texts;
}

TEST(MessageBoxLayout, GrowsWithItsTextAndNothingOverlaps) {
    // At scale 1 this is 2100 px wide and has no blank, so it must be broken inside the word to
    // keep the box within 600 px.
    const std::string Long(300, 'x');
    const std::string Paragraphs = std::string(Hint) + "\n\n" + std::string(Hint);
    int LastWidth = 0;
    for (const double Scale : {1.0, 1.5, 2.0}) {
        const TFakeFont Font{Scale};
        for (const std::string_view Text : {std::string_view("OK?"), Hint,
                                            std::string_view(Paragraphs), std::string_view(Long)}) {
            SCOPED_TRACE(std::string(Text) + " at scale " + std::to_string(Scale));
            const TMessageBoxLayout Layout = Font.LayOut(Text);
            const TRect Box{0, 0, Layout.Width, Layout.Height};
            const int Margin = Font.Px(16);
            ASSERT_TRUE(Inside(Layout.Button, Inset(Box, Margin)));
            EXPECT_GE(Layout.Button.Width(), Font.Px(80));
            EXPECT_GE(Layout.Button.Height(), Font.Px(28));
            EXPECT_TRUE(Inside(InkOf(Layout.Label, Font), Layout.Button));
            // Carries the end of one line's ink to the next, which may touch it but not reach
            // above it.
            int Bottom = 0;
            for (const TTextLine& Line : Layout.Lines) {
                const TRect Ink = InkOf(Line, Font);
                EXPECT_TRUE(Inside(Ink, Inset(Box, Margin))) << Line.Text;
                EXPECT_GE(Ink.Top, Bottom) << "lines overlap";
                EXPECT_LT(Ink.Bottom, Layout.Button.Top) << "text runs into the button";
                Bottom = Ink.Bottom;
            }
            EXPECT_EQ(Layout.Width - Layout.Button.Right, Layout.Lines[0].X) << "right-aligned";
            EXPECT_LE(Layout.Width, Font.Px(600)) << "long lines break";
        }
    }
    // The texts grow from 3 to 46 to 63 characters, the last 441 px wide, so the box may not get
    // narrower from one to the next.
    for (const std::string_view Text : {std::string_view("OK?"), Hint,
                                        std::string_view("Sie können das Programm nur mit "
                                                         "Alt-F4 beenden, und sonst nicht")}) {
        const int Width = TFakeFont{}.LayOut(Text).Width;
        EXPECT_GE(Width, LastWidth) << Text;
        LastWidth = Width;
    }
    // The loop lets equal widths pass; this needs real growth.
    EXPECT_GT(TFakeFont{}.LayOut(Hint).Width, TFakeFont{}.LayOut("OK?").Width);
    EXPECT_GT(TFakeFont{}.LayOut(Paragraphs).Height, TFakeFont{}.LayOut(Hint).Height);
}

TEST(MessageBoxLayout, TwiceTheScaleIsTwiceTheSize) {
    // Scales 1 and 2 are whole numbers, so Px drops nothing and doubling holds exactly; at 1.5 it
    // need not.
    const TMessageBoxLayout One = TFakeFont{1}.LayOut(Hint);
    const TMessageBoxLayout Two = TFakeFont{2}.LayOut(Hint);
    EXPECT_EQ(Two.Width, 2 * One.Width);
    EXPECT_EQ(Two.Height, 2 * One.Height);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(Two.Button, (TRect{2 * One.Button.Left, 2 * One.Button.Top, 2 * One.Button.Right,
                                 2 * One.Button.Bottom}));
    EXPECT_EQ(Two.BorderWidth, 2 * One.BorderWidth);
    ASSERT_EQ(Two.Lines.size(), One.Lines.size());
    EXPECT_EQ(Two.Lines[0].X, 2 * One.Lines[0].X);
    EXPECT_EQ(Two.Lines[0].Baseline, 2 * One.Lines[0].Baseline);
}

TEST(MessageBoxLayout, ButtonIsSizedToItsLabel) {
    const TFakeFont Font;
    const TMessageBoxLayout Small = Font.LayOut(Hint);
    EXPECT_EQ(Small.Button.Width(), 80) << "the least width is enough for \"OK\"";
    // At 60 px a byte the label "OK" takes 120 px, more than the least width, and 16 px each side
    // bring the button to 152.
    const TTextMeasure Wide = [](std::string_view Text) {
        return static_cast<int>(Text.size()) * 60;
    };
    // Ascent 30 and Descent 8 make 38, and 6 px above and below make the button 50 high.
    const TMessageBoxLayout Large = LayOutMessageBox("a", {30, 8, 40}, Wide, 1);
    EXPECT_EQ(Large.Button.Width(), 120 + 2 * 16);
    EXPECT_EQ(Large.Button.Height(), 38 + 2 * 6);
}

TEST(MessageBoxLayout, BreaksItsTextAtItsWidthAndCutsItAtThirtyLines) {
    // 74 characters take 518 px; a 75th would need 525.
    const TFakeFont Font;
    // 520 px hold 74 characters of 7 px.
    EXPECT_EQ(TextsOf(Font.LayOut(std::string(80, 'x'))),
              (std::vector<std::string>{std::string(74, 'x'), std::string(6, 'x')}));
    std::string Flood;
    for (int Line = 0; Line < 1000; ++Line) {
        Flood += "Zeile\n";
    }
    // Of the 1000 lines thirty stay, and the last of them carries the ellipsis as the sign of the
    // cut.
    const std::vector<std::string> Cut = TextsOf(Font.LayOut(Flood));
    ASSERT_EQ(Cut.size(), 30u);
    EXPECT_EQ(Cut.back(), "Zeile\u2026");
}

// The scene's fills drawn on the box's background.
class TPaintedBox {
public:
    // Starts with the background everywhere and lays the fills over it in the scene's order, so a
    // later fill covers an earlier one. Right and Bottom are exclusive. Texts are left out, and a
    // fill has to lie within the box, as its coordinates index the pixels directly.
    TPaintedBox(const TMessageBoxLayout& Layout, bool Pressed, bool Focused)
        : FWidth(Layout.Width),
          FPixels(static_cast<std::size_t>(Layout.Width * Layout.Height), clBtnFace) {
        for (const TBoxFill& Fill : PaintMessageBox(Layout, Pressed, Focused).Fills) {
            for (int Y = Fill.Rect.Top; Y < Fill.Rect.Bottom; ++Y) {
                for (int X = Fill.Rect.Left; X < Fill.Rect.Right; ++X) {
                    FPixels[static_cast<std::size_t>(Y * FWidth + X)] = Fill.Color;
                }
            }
        }
    }
    TColor At(int X, int Y) const { return FPixels[static_cast<std::size_t>(Y * FWidth + X)]; }

private:
    int FWidth;
    std::vector<TColor> FPixels;
};

TEST(MessageBoxScene, ShowsFocusAndPressOnTheButtonAlone) {
    const TMessageBoxLayout Layout = TFakeFont{}.LayOut(Hint);
    const TRect& Button = Layout.Button;
    // The middle of the button shows its face even under the label, as TPaintedBox draws no texts.
    const int MiddleX = (Button.Left + Button.Right) / 2;
    const int MiddleY = (Button.Top + Button.Bottom) / 2;
    struct TCase {
        bool Pressed;
        bool Focused;
        TColor Face;
        TColor Edge;
        TColor InsideEdge; // one pixel in from the edge
    };
    // Focus changes the edge and the pixel inside it, a press changes the face. Without focus the
    // border is one pixel wide, so the pixel inside it has the face's colour, pressed or not.
    const TCase Cases[] = {
        {false, false, clButtonFace, clButtonBorder, clButtonFace},
        {false, true, clButtonFace, clFocusRing, clFocusRing},
        {true, true, clButtonPressed, clFocusRing, clFocusRing},
        {true, false, clButtonPressed, clButtonBorder, clButtonPressed},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "pressed " << Case.Pressed << ", focused " << Case.Focused);
        const TPaintedBox Box(Layout, Case.Pressed, Case.Focused);
        EXPECT_EQ(Box.At(MiddleX, MiddleY), Case.Face);
        EXPECT_EQ(Box.At(Button.Left, MiddleY), Case.Edge);
        EXPECT_EQ(Box.At(MiddleX, Button.Bottom - 1), Case.Edge);
        EXPECT_EQ(Box.At(Button.Left + 1, MiddleY), Case.InsideEdge);
        EXPECT_EQ(Box.At(Button.Left - 1, MiddleY), clBtnFace);
        EXPECT_EQ(Box.At(MiddleX, Button.Top - 1), clBtnFace);
        EXPECT_EQ(Box.At(0, 0), clBtnFace);
    }
    const TMessageBoxScene Scene = PaintMessageBox(Layout, false, true);
    // Hint takes 322 px and stays on one line, so with the label there are two texts.
    ASSERT_EQ(Scene.Texts.size(), 2u);
    EXPECT_EQ(Scene.Texts[0].Text, Hint);
    EXPECT_EQ(Scene.Texts[0].Color, clWindowText);
    EXPECT_EQ(Scene.Texts[1].Text, "OK");
}

TEST(MessageBoxScene, DrawsItsOwnFrameAndCaptionWhereAsked) {
    const TFakeFont Font;
    const TMessageBoxLayout Bare = Font.LayOut(Hint);
    // The caption argument is what asks for the frame; Bare is the same box without it.
    const TMessageBoxLayout Framed =
        LayOutMessageBox(Hint, Font.Metrics(), Font.Measure(), 1, "Pimzel V0.01 Beta");
    ASSERT_TRUE(Framed.Framed);
    EXPECT_FALSE(Bare.Framed);
    EXPECT_EQ(Framed.Width, Bare.Width + 2) << "a border of one pixel each side";
    // Bottom is measured from the top of the box, so the contents move down by it, and the one
    // pixel more is the border below.
    EXPECT_EQ(Framed.Height - Bare.Height, Framed.TitleBar.Bottom + 1);
    EXPECT_EQ(Framed.Button.Top - Bare.Button.Top, Framed.TitleBar.Bottom);
    EXPECT_EQ(Framed.Caption.Text, "Pimzel V0.01 Beta");
    EXPECT_GT(Framed.Caption.Baseline, Framed.TitleBar.Top);
    EXPECT_LT(Framed.Caption.Baseline, Framed.TitleBar.Bottom);

    const TPaintedBox Box(Framed, false, true);
    EXPECT_EQ(Box.At(0, 0), clButtonBorder);
    EXPECT_EQ(Box.At(Framed.Width - 1, Framed.Height / 2), clButtonBorder);
    EXPECT_EQ(Box.At(Framed.Width / 2, Framed.Height - 1), clButtonBorder);
    EXPECT_EQ(Box.At(Framed.Width / 2, Framed.TitleBar.Top + 1), clTitleBar);
    EXPECT_EQ(Box.At(1, Framed.TitleBar.Bottom + 1), clBtnFace);
    const TMessageBoxScene Scene = PaintMessageBox(Framed, false, true);
    ASSERT_EQ(Scene.Texts.size(), 3u);
    EXPECT_EQ(Scene.Texts[0].Text, "Pimzel V0.01 Beta");

    // The caption takes 420 px against 7 for the text, so it is the caption that makes the box
    // this wide.
    const TMessageBoxLayout LongCaption =
        LayOutMessageBox("a", Font.Metrics(), Font.Measure(), 1, std::string(60, 'x'));
    EXPECT_GE(LongCaption.Width, 60 * 7) << "wide enough for its caption";
}

} // namespace
