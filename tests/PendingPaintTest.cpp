#include "platform/graphics/PendingPaint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int Width = 48;
constexpr int Height = 32;
constexpr TColor Red{255, 0, 0};
constexpr TColor Blue{0, 0, 255};

// Pixels in memory with a stride wider than the picture, as a window system's buffer may have.
struct TPixels {
    explicit TPixels(TColor Background)
        : Data(static_cast<std::size_t>((Width + 5) * Height), TPixelFormat{}.Pack(Background)),
          Surface{Data.data(), Width, Height, Width + 5, {}} {}
    bool SameAs(const TPixels& Other) const {
        for (int Y = 0; Y < Height; ++Y) {
            for (int X = 0; X < Width; ++X) {
                if (!(Surface.ColorAt(X, Y) == Other.Surface.ColorAt(X, Y))) {
                    return false;
                }
            }
        }
        return true;
    }
    std::vector<std::uint32_t> Data;
    TPixelSurface Surface;
};

// A small picture of two colours, partly off the window's left and top edges where it is put.
struct TImage {
    TImage() : Data(8 * 6), Surface{Data.data(), 8, 6, 8, {}} {
        for (int I = 0; I < 8 * 6; ++I) {
            Data[static_cast<std::size_t>(I)] = TPixelFormat{}.Pack(I % 3 == 0 ? Blue : clWhite);
        }
    }
    std::vector<std::uint32_t> Data;
    TPixelSurface Surface;
};

// Draws the same overlapping work on Device, in an order where any reordering shows: circles'
// rows over each other, a picture over them, then rows over the picture.
template <class TDraw> void DrawScript(const TImage& Image, TDraw Draw) {
    for (int Step = 0; Step < 12; ++Step) {
        std::vector<TRowSpan> Rows;
        for (int Y = Step; Y < Step + 6; ++Y) {
            Rows.push_back({Y, 2 * Step, 2 * Step + 9});
        }
        Draw(Step % 2 == 0 ? Red : Blue, Rows, nullptr, 0, 0);
    }
    Draw(clBlack, {}, &Image.Surface, -3, 10);
    Draw(clBlack, {}, &Image.Surface, 20, -2);
    Draw(Red, std::vector<TRowSpan>{{11, 0, 47}, {12, 5, 6}}, nullptr, 0, 0);
}

struct TBound {
    const char* Name;
    std::size_t MaxRows;
    std::size_t MaxImagePixels;
    bool PassesIt;
};

class PendingPaintBounds : public testing::TestWithParam<TBound> {};

// Whether it keeps the work or goes past its bound into a picture of its own, what reaches the
// buffer that comes back is what drawing straight into it would have made.
TEST_P(PendingPaintBounds, DrawsWhatWasKeptAsIfDrawnAtOnce) {
    const TBound Bound = GetParam();
    const TImage Image;
    TPixels Shown(clBtnFace);
    FillRect(Shown.Surface, {30, 20, 40, 30}, Blue);

    TPixels Expected = Shown;
    Expected.Surface.Pixels = Expected.Data.data();
    DrawScript(Image, [&](TColor Color, std::vector<TRowSpan> Rows, const TPixelSurface* Picture,
                          int Left, int Top) {
        TSurfaceDevice Device(Expected.Surface);
        if (Picture != nullptr) {
            Device.DrawImage(*Picture, Left, Top);
        } else {
            Device.FillSpans(Color, Rows);
        }
    });

    TPendingPaint Pending(Bound.MaxRows, Bound.MaxImagePixels);
    DrawScript(Image, [&](TColor Color, std::vector<TRowSpan> Rows, const TPixelSurface* Picture,
                          int Left, int Top) {
        const bool Kept = Picture != nullptr ? Pending.DrawImage(*Picture, Left, Top, Shown.Surface)
                                             : Pending.FillSpans(Color, Rows, Shown.Surface);
        EXPECT_TRUE(Kept);
    });
    EXPECT_FALSE(Pending.IsEmpty());
    EXPECT_EQ(Pending.HasPicture(), Bound.PassesIt);

    // The buffer that comes back shows what Shown shows; Shown itself is left alone.
    TPixels Target = Shown;
    Target.Surface.Pixels = Target.Data.data();
    const TPixels ShownBefore = Shown;
    Pending.DrawInto(Target.Surface);
    EXPECT_TRUE(Target.SameAs(Expected));
    EXPECT_TRUE(Shown.SameAs(ShownBefore));
    EXPECT_TRUE(Pending.IsEmpty());
    EXPECT_FALSE(Pending.HasPicture());
}

INSTANTIATE_TEST_SUITE_P(
    , PendingPaintBounds,
    testing::Values(TBound{"WithinTheBound", TPendingPaint::DefaultMaxRows,
                           TPendingPaint::DefaultMaxImagePixels, false},
                    TBound{"PastTheRows", 20, TPendingPaint::DefaultMaxImagePixels, true},
                    TBound{"PastTheImagePixels", TPendingPaint::DefaultMaxRows, 40, true},
                    TBound{"PastBothAtTheFirstRow", 0, 0, true}),
    [](const testing::TestParamInfo<TBound>& Info) { return Info.param.Name; });

// Past the bound, damage past its own bound merges into boxes over rows nothing drew on; those
// rows reach the buffer as it was, not as whatever the picture held there.
TEST(PendingPaint, PastTheBoundLeavesRowsNothingDrewOnAsTheyWere) {
    TPixels Shown(clBtnFace);
    for (int Y = 1; Y < Height; Y += 2) {
        FillRect(Shown.Surface, {0, Y, Width, Y + 1}, Blue);
    }
    TPixels Expected = Shown;
    Expected.Surface.Pixels = Expected.Data.data();
    TPendingPaint Pending(0, 0);
    for (int Step = 0; Step < 100; ++Step) {
        const int Y = 2 * (Step % (Height / 2));
        const std::vector<TRowSpan> Row{{Y, Step % Width, Step % Width}};
        ASSERT_TRUE(Pending.FillSpans(Red, Row, Shown.Surface));
        TSurfaceDevice(Expected.Surface).FillSpans(Red, Row);
    }
    TPixels Target = Shown;
    Target.Surface.Pixels = Target.Data.data();
    Pending.DrawInto(Target.Surface);
    EXPECT_TRUE(Target.SameAs(Expected));
}

// After one flood it keeps work again without a picture, and draws only the new work: the
// earlier one went with the buffer it was drawn into.
TEST(PendingPaint, StartsAfreshOnceDrawn) {
    TPixels Shown(clBtnFace);
    TPendingPaint Pending(2, 0);
    const std::vector<TRowSpan> Many{{0, 0, 47}, {1, 0, 47}, {2, 0, 47}};
    ASSERT_TRUE(Pending.FillSpans(Red, Many, Shown.Surface));
    TPixels First(clBtnFace);
    Pending.DrawInto(First.Surface);
    EXPECT_EQ(First.Surface.ColorAt(10, 2), Red);

    const std::vector<TRowSpan> One{{5, 3, 4}};
    ASSERT_TRUE(Pending.FillSpans(Blue, One, Shown.Surface));
    EXPECT_FALSE(Pending.HasPicture());
    TPixels Second(clWhite);
    Pending.DrawInto(Second.Surface);
    EXPECT_EQ(Second.Surface.ColorAt(3, 5), Blue);
    EXPECT_EQ(Second.Surface.ColorAt(10, 2), clWhite);
}

} // namespace
