#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr TColor Red{255, 0, 0};

// A surface in memory, optionally a window into a larger buffer whose margin must stay intact.
class TBitmap {
public:
    // The stride counts the margin on both sides, and the surface starts one margin down and one
    // margin in. With width and height 64 and margin 40, the stride is 144, the buffer holds 144 *
    // 144 pixels and the surface begins at index 40 * 144 + 40 = 5800.
    TBitmap(int Width, int Height, TColor Background, int Margin = 0)
        : FMargin(Margin), FStride(Width + 2 * Margin),
          FPixels(static_cast<std::size_t>(FStride * (Height + 2 * Margin)),
                  TPixelFormat{}.Pack(Background)),
          Surface{FPixels.data() + Margin * FStride + Margin, Width, Height, FStride, {}} {}

    TColor At(int X, int Y) const { return Surface.ColorAt(X, Y); }

    // Walks the whole buffer in its own coordinates and skips the part the surface covers. With
    // margin 40 and width 64, columns 40 to 103 are inside. Without a margin there is nothing to
    // check and the result is true.
    bool MarginIntact(TColor Background) const {
        const int Height = Surface.Height + 2 * FMargin;
        for (int Y = 0; Y < Height; ++Y) {
            for (int X = 0; X < FStride; ++X) {
                const bool Inside = X >= FMargin && X < FMargin + Surface.Width && Y >= FMargin &&
                                    Y < FMargin + Surface.Height;
                if (!Inside && FPixels[static_cast<std::size_t>(Y * FStride + X)] !=
                                   TPixelFormat{}.Pack(Background)) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    int FMargin;
    int FStride;
    std::vector<std::uint32_t> FPixels;

public:
    // Declared after FPixels because members are initialised in the order of their declaration,
    // and this one points into that buffer. The buffer must therefore never be resized.
    TPixelSurface Surface;
};

// The pointer trail's circle around (X, Y).
void TrailCircle(TCanvas& Canvas, int X, int Y) {
    // The right and bottom edges are not part of the box: X = 32 gives columns 22 to 41, which is
    // 20 pixels with the centre between 31 and 32.
    Canvas.Ellipse(X - 10, Y - 10, X + 10, Y + 10);
}

TEST(Ellipse, TrailCircleFillsItsBoxWithAClosedThinOutline) {
    TBitmap Bitmap(64, 64, clBtnFace);
    TCanvas Canvas(Bitmap.Surface);
    TrailCircle(Canvas, 32, 32);

    bool TouchesLeft = false, TouchesRight = false, TouchesTop = false, TouchesBottom = false;
    for (int Y = 0; Y < 64; ++Y) {
        for (int X = 0; X < 64; ++X) {
            const TColor Pixel = Bitmap.At(X, Y);
            const bool InBox = X >= 22 && X <= 41 && Y >= 22 && Y <= 41;
            if (!InBox) {
                // A fatal check stops at the first wrong pixel, where a plain EXPECT could report
                // thousands.
                ASSERT_EQ(Pixel, clBtnFace) << X << "," << Y;
                continue;
            }
            ASSERT_TRUE(Pixel == clBtnFace || Pixel == clBlack || Pixel == clWhite);
            // The circle is symmetric across both axes and the diagonal of the box.
            ASSERT_EQ(Pixel, Bitmap.At(63 - X, Y)) << X << "," << Y;
            ASSERT_EQ(Pixel, Bitmap.At(X, 63 - Y)) << X << "," << Y;
            ASSERT_EQ(Pixel, Bitmap.At(Y, X)) << X << "," << Y;
            // The box ends far from the bitmap's edges, so these four neighbours always exist.
            const TColor Neighbours[] = {Bitmap.At(X - 1, Y), Bitmap.At(X + 1, Y),
                                         Bitmap.At(X, Y - 1), Bitmap.At(X, Y + 1)};
            const auto Outside =
                std::count(std::begin(Neighbours), std::end(Neighbours), clBtnFace);
            // An inside pixel with a background neighbour would mean a gap in the outline. An
            // outline pixel without one would mean a second layer of pen. Diagonal neighbours do
            // not count for either.
            if (Pixel == clWhite) {
                ASSERT_EQ(Outside, 0) << "inside touches the background at " << X << "," << Y;
            }
            if (Pixel == clBlack) {
                ASSERT_GT(Outside, 0) << "outline thicker than a pixel at " << X << "," << Y;
                TouchesLeft |= X == 22;
                TouchesRight |= X == 41;
                TouchesTop |= Y == 22;
                TouchesBottom |= Y == 41;
            }
        }
    }
    EXPECT_TRUE(TouchesLeft && TouchesRight && TouchesTop && TouchesBottom);
    EXPECT_EQ(Bitmap.At(32, 32), clWhite);
    // The top row is reached in the middle, while the corners of the box stay background, so a
    // filled square would not pass.
    EXPECT_EQ(Bitmap.At(31, 22), clBlack);
    EXPECT_EQ(Bitmap.At(22, 22), clBtnFace);
    EXPECT_EQ(Bitmap.At(41, 41), clBtnFace);
}

// A high-resolution device: the canvas draws in its pixels, Scale of them to a logical pixel.
class TScaledDevice : public TSurfaceDevice {
public:
    TScaledDevice(const TPixelSurface& Surface, double Scale)
        : TSurfaceDevice(Surface), FScale(Scale) {}
    double Scale() const override { return FScale; }

private:
    double FScale;
};

// The logical box is 20 pixels wide and the pen 1. At scale 1.25 that makes a box of 25 and a pen
// of 1.25, rounded to 1; at 1.5 it makes 30 and a pen rounded up to 2.
struct TScaledCase {
    double Scale;
    int Size;     // the circle's box in device pixels
    int PenWidth; // its outline, a logical pixel rounded to device pixels
};

class ScaledEllipse : public testing::TestWithParam<TScaledCase> {};

TEST_P(ScaledEllipse, IsTheLogicalCircleInDevicePixelsWithAPenALogicalPixelWide) {
    const auto [Scale, Size, PenWidth] = GetParam();
    TBitmap Bitmap(128, 128, clBtnFace);
    TScaledDevice Device(Bitmap.Surface, Scale);
    TControlCanvas Canvas;
    Canvas.Attach(Device);
    TrailCircle(Canvas, 40, 40);
    // The logical left edge is 40 - 10 = 30. At scale 1.25 that is 37.5, which lround takes to 38;
    // the right edge, 62.5, becomes 63, so the width is still 25.
    const int Left = static_cast<int>(std::lround(30 * Scale));
    const int Middle = Left + Size / 2;
    for (int Y = 0; Y < 128; ++Y) {
        for (int X = 0; X < 128; ++X) {
            const bool InBox = X >= Left && X < Left + Size && Y >= Left && Y < Left + Size;
            if (!InBox) {
                ASSERT_EQ(Bitmap.At(X, Y), clBtnFace) << X << "," << Y;
            }
        }
    }
    // Across the middle row: the pen, the brush, the pen, each the width it should be.
    EXPECT_EQ(Bitmap.At(Left, Middle), clBlack);
    // Each change of colour is checked on both sides, which fixes the pen's width exactly. At
    // scale 2 the box starts at 60: 61 is still pen, 62 is brush, 97 is the last brush pixel and
    // 98 is pen again.
    EXPECT_EQ(Bitmap.At(Left + PenWidth - 1, Middle), clBlack);
    EXPECT_EQ(Bitmap.At(Left + PenWidth, Middle), clWhite);
    EXPECT_EQ(Bitmap.At(Left + Size - PenWidth, Middle), clBlack);
    EXPECT_EQ(Bitmap.At(Left + Size - PenWidth - 1, Middle), clWhite);
    EXPECT_EQ(Bitmap.At(Middle, Left + PenWidth - 1), clBlack);
    EXPECT_EQ(Bitmap.At(Middle, Left + PenWidth), clWhite);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledEllipse,
                         testing::Values(TScaledCase{1, 20, 1}, TScaledCase{2, 40, 2},
                                         TScaledCase{1.5, 30, 2}, TScaledCase{1.25, 25, 1}),
                         [](const auto& Info) {
                             // Test names may hold only letters, digits and underscores, so scale
                             // 1.25 appears as Percent125.
                             return "Percent" +
                                    std::to_string(static_cast<int>(Info.param.Scale * 100));
                         });

TEST(Ellipse, PenReplacesPixelsAndNewerCirclesCoverOlderOnes) {
    TBitmap Bitmap(64, 64, Red);
    TCanvas Canvas(Bitmap.Surface);
    TrailCircle(Canvas, 30, 32);
    EXPECT_EQ(Bitmap.At(30, 22), clBlack);
    EXPECT_EQ(Bitmap.At(30, 32), clWhite);

    // The second circle's inside now lies over the first one's right edge.
    ASSERT_EQ(Bitmap.At(39, 32), clBlack);
    // The first circle covers columns 20 to 39 and this one 24 to 43. Column 39 was the first
    // one's outline and is now inside the second, column 24 is the new outline, and columns 20 to
    // 23 belong to the first circle alone.
    TrailCircle(Canvas, 34, 32);
    EXPECT_EQ(Bitmap.At(39, 32), clWhite);
    EXPECT_EQ(Bitmap.At(22, 32), clWhite) << "the older circle stays where it is not covered";
    EXPECT_EQ(Bitmap.At(24, 32), clBlack) << "the newer outline lies over the older inside";
    EXPECT_EQ(Bitmap.At(20, 32), clBlack);
}

TEST(Ellipse, PenAndBrushColoursAreUsed) {
    TBitmap Bitmap(64, 64, clBtnFace);
    TCanvas Canvas(Bitmap.Surface);
    Canvas.Pen.Color = Red;
    // Black is otherwise the outline's colour, so using it for the inside shows up a pen and brush
    // that are swapped or ignored.
    Canvas.Brush.Color = clBlack;
    TrailCircle(Canvas, 32, 32);
    EXPECT_EQ(Bitmap.At(31, 22), Red);
    EXPECT_EQ(Bitmap.At(32, 32), clBlack);
}

// Circles cut off at the surface's edges: the visible part is exactly that of the whole circle,
// nothing outside the surface is touched, and only the visible part is recorded as changed.
class EllipseClipping : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(EllipseClipping, ShowsOnlyTheVisiblePart) {
    const auto [X, Y] = GetParam();
    constexpr int Size = 64;
    constexpr int Margin = 40;
    TBitmap Clipped(Size, Size, clBtnFace, Margin);
    TDirtyRegion Damage;
    TCanvas ClippedCanvas(Clipped.Surface, &Damage);
    TrailCircle(ClippedCanvas, X, Y);
    EXPECT_TRUE(Clipped.MarginIntact(clBtnFace));

    // The same circle uncut, on a bitmap as large as the clipped one with its margins, and moved
    // by the margin. Comparing the two needs no knowledge of how a circle is rasterised.
    TBitmap Whole(Size + 2 * Margin, Size + 2 * Margin, clBtnFace);
    TCanvas WholeCanvas(Whole.Surface);
    TrailCircle(WholeCanvas, X + Margin, Y + Margin);
    for (int PY = 0; PY < Size; ++PY) {
        for (int PX = 0; PX < Size; ++PX) {
            ASSERT_EQ(Clipped.At(PX, PY), Whole.At(PX + Margin, PY + Margin)) << PX << "," << PY;
        }
    }

    const TRect Visible = Intersect({X - 10, Y - 10, X + 10, Y + 10}, {0, 0, Size, Size});
    if (Visible.IsEmpty()) {
        EXPECT_TRUE(Damage.IsEmpty());
    } else {
        ASSERT_EQ(Damage.Rects().size(), 1u);
        EXPECT_EQ(Damage.Rects()[0], Visible);
    }
}

// The positions lie around the limits. At X = -10 the box ends at column 0, which is excluded, so
// nothing shows; at X = 73 it starts at 63 and one column shows; at (74, 74) it starts at 64 and
// is gone. At (-5, 30) the visible part is columns 0 to 4.
INSTANTIATE_TEST_SUITE_P(Positions, EllipseClipping,
                         testing::Values(std::pair{0, 0}, std::pair{63, 63}, std::pair{-5, 30},
                                         std::pair{30, -9}, std::pair{-9, -9}, std::pair{-10, 30},
                                         std::pair{73, 30}, std::pair{74, 74}, std::pair{32, 60}));

TEST(Ellipse, UnusualBoxesAreNormalisedOrIgnored) {
    TBitmap Bitmap(16, 16, clBtnFace);
    TCanvas Canvas(Bitmap.Surface);
    Canvas.Ellipse(4, 4, 4, 12); // no width
    EXPECT_EQ(Bitmap.At(4, 8), clBtnFace);
    Canvas.Ellipse(12, 12, 2, 2); // corners given the other way round
    EXPECT_EQ(Bitmap.At(7, 7), clWhite);
    // This pixel lies inside the circle just drawn and was white, so black here shows that a box
    // of one pixel is all outline.
    Canvas.Ellipse(5, 5, 6, 6); // a single pixel
    EXPECT_EQ(Bitmap.At(5, 5), clBlack);
}

TEST(DirtyRegion, MergesIntoItsBoundsWhenFull) {
    TDirtyRegion Region(2);
    Region.Add({0, 0, 1, 1});
    Region.Add({5, 5, 6, 6});
    // The region holds two rectangles, so the third makes it fall back to one that encloses all
    // three: from (0, 0) to the largest right edge, 6, and the largest bottom edge, 9.
    Region.Add({2, 8, 3, 9});
    ASSERT_EQ(Region.Rects().size(), 1u);
    EXPECT_EQ(Region.Rects()[0], (TRect{0, 0, 6, 9}));
    Region.Add({4, 4, 4, 9});
    EXPECT_EQ(Region.Rects().size(), 1u) << "empty rectangles are not recorded";
}

} // namespace
