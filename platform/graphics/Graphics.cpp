/*
 * Holds the rectangle arithmetic, the record of changed areas and the pixel drawing beneath
 * TCanvas. Ellipse converts logical to device pixels, computes the shape as row spans or reuses
 * the last one, and offers it to the device's Stamp; if that returns false, it clips the spans and
 * sends them through FillSpans. TSurfaceDevice writes into a surface in memory and reports changes
 * to a TDirtyRegion if it has one. Rectangles exclude their right and bottom edges while row spans
 * include their last pixel, so going from one to the other takes a step of one.
 */
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

std::optional<TColor> IdentToColor(std::string_view Ident) {
    static constexpr std::array<std::pair<std::string_view, TColor>, 4> Colors{{
        {"clBlack", clBlack},
        {"clWhite", clWhite},
        {"clBtnFace", clBtnFace},
        {"clWindowText", clWindowText},
    }};
    for (const auto& [Name, Color] : Colors) {
        if (Name == Ident) {
            return Color;
        }
    }
    return std::nullopt;
}

// Rectangles that do not meet give an inverted result, not a zero one: 0 to 10 with 20 to 30 gives
// Left 20 and Right 10. Loops from one edge to the other then run zero times.
TRect Intersect(const TRect& A, const TRect& B) {
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

TRect Union(const TRect& A, const TRect& B) {
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}

namespace {

// Last is inclusive. Both ends are clipped to the surface, and a span wholly to one side ends up
// with First above Last and is dropped.
void FillRow(const TPixelSurface& Surface, int Y, int First, int Last, std::uint32_t Pixel) {
    First = std::max(First, 0);
    Last = std::min(Last, Surface.Width - 1);
    if (Y < 0 || Y >= Surface.Height || First > Last) {
        return;
    }
    std::fill_n(Surface.Pixels + static_cast<std::ptrdiff_t>(Y) * Surface.Stride + First,
                Last - First + 1, Pixel);
}

} // namespace

void FillRect(const TPixelSurface& Surface, const TRect& Rect, TColor Color) {
    const std::uint32_t Pixel = Surface.Format.Pack(Color);
    for (int Y = Rect.Top; Y < Rect.Bottom; ++Y) {
        FillRow(Surface, Y, Rect.Left, Rect.Right - 1, Pixel);
    }
}

// Copies raw pixels between equal positions without clipping or converting, so Rect must lie
// within both surfaces and both must use the same pixel format.
void CopyRect(const TPixelSurface& From, const TPixelSurface& To, const TRect& Rect) {
    for (int Y = Rect.Top; Y < Rect.Bottom; ++Y) {
        std::copy_n(From.Pixels + Y * From.Stride + Rect.Left, Rect.Width(),
                    To.Pixels + Y * To.Stride + Rect.Left);
    }
}

// At least one slot is needed, since a full region is merged into a single rectangle. Reserving
// here means Add does not have to allocate.
TDirtyRegion::TDirtyRegion(std::size_t Capacity) : FCapacity(std::max<std::size_t>(Capacity, 1)) {
    FRects.reserve(FCapacity);
}

void TDirtyRegion::Add(const TRect& Rect) {
    if (Rect.IsEmpty()) {
        return;
    }
    if (FRects.size() < FCapacity) {
        FRects.push_back(Rect);
        return;
    }
    // With a capacity of 2, a third rectangle replaces both stored ones by the bounds of all
    // three, leaving one slot free again. The region may cover more than what changed, but never
    // less.
    TRect Bounds = Rect;
    for (const TRect& Each : FRects) {
        Bounds = Union(Bounds, Each);
    }
    FRects.assign(1, Bounds);
}

void TSurfaceDevice::FillSpans(TColor Color, std::span<const TRowSpan> Spans) {
    const std::uint32_t Pixel = FSurface.Format.Pack(Color);
    for (const TRowSpan& Span : Spans) {
        FillRow(FSurface, Span.Y, Span.First, Span.Last, Pixel);
    }
}

void TSurfaceDevice::Changed(const TRect& Area) {
    if (FDamage != nullptr) {
        FDamage->Add(Area);
    }
}

// Works through FillSpans alone, by sending each run of equal colour in a row as one span. A row
// of red, red, blue at Left 10 becomes the spans 10 to 11 and 12 to 12.
void TPaintDevice::DrawImage(const TPixelSurface& Image, int Left, int Top) {
    const TRect Area = Intersect({Left, Top, Left + Image.Width, Top + Image.Height}, Bounds());
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        for (int Run = Area.Left; Run < Area.Right;) {
            const TColor Color = Image.ColorAt(Run - Left, Y - Top);
            int End = Run + 1;
            while (End < Area.Right && Image.ColorAt(End - Left, Y - Top) == Color) {
                ++End;
            }
            const TRowSpan Span{Y, Run, End - 1};
            FillSpans(Color, {&Span, 1});
            Run = End;
        }
    }
    Changed(Area);
}

// With the pixels at hand, each one is converted to the surface's format and stored directly,
// without looking for runs.
void TSurfaceDevice::DrawImage(const TPixelSurface& Image, int Left, int Top) {
    const TRect Area = Intersect({Left, Top, Left + Image.Width, Top + Image.Height}, Bounds());
    for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
        for (int X = Area.Left; X < Area.Right; ++X) {
            FSurface.Pixels[Y * FSurface.Stride + X] =
                FSurface.Format.Pack(Image.ColorAt(X - Left, Y - Top));
        }
    }
    Changed(Area);
}

TCanvas::TCanvas(const TPixelSurface& Surface, TDirtyRegion* Damage)
    : FOwnSurface(Surface, Damage), FDevice(&FOwnSurface) {}

// A pixel belongs to the ellipse when its centre lies inside the ellipse that touches the box's
// four sides. It belongs to the outline when a pixel up to PenWidth steps across and down from it
// does not, so the outline is PenWidth pixels thin yet closed: no inside pixel comes nearer the
// outside. With a pen of one pixel, those are its four neighbours.
void TCanvas::ComputeShape(int Width, int Height, int PenWidth) {
    struct TSpan {
        int First;
        int Last;
    };
    std::vector<TSpan> Outline(static_cast<std::size_t>(Height));
    const double RadiusX = Width / 2.0;
    const double RadiusY = Height / 2.0;
    for (int Row = 0; Row < Height; ++Row) {
        // Rows are sampled at their centres. For a 4 by 4 box, row 0 has DY -0.75 and a half span
        // of about 1.32, which covers pixels 1 to 2; row 1 has DY -0.25 and covers 0 to 3.
        const double DY = (Row + 0.5 - RadiusY) / RadiusY;
        const double HalfSpan = RadiusX * std::sqrt(std::max(0.0, 1.0 - DY * DY));
        Outline[static_cast<std::size_t>(Row)] = {
            static_cast<int>(std::ceil(RadiusX - HalfSpan - 0.5)),
            static_cast<int>(std::floor(RadiusX + HalfSpan - 0.5))};
    }
    // These three values are what Ellipse compares to decide whether the stored spans can be used
    // again.
    FShapeWidth = Width;
    FShapeHeight = Height;
    FShapePenWidth = PenWidth;
    FPenShape.clear();
    FBrushShape.clear();
    const auto Add = [](std::vector<TRowSpan>& Rows, int Row, int First, int Last) {
        if (First <= Last) {
            Rows.push_back({Row, First, Last});
        }
    };
    for (int Row = 0; Row < Height; ++Row) {
        const TSpan Own = Outline[static_cast<std::size_t>(Row)];
        // First above Last means no inside. It stays so for the rows within PenWidth of the top or
        // bottom, which belong wholly to the pen.
        TSpan Inside{1, 0};
        if (Row >= PenWidth && Row < Height - PenWidth) {
            // Starts wide and is narrowed by each row of a diamond around this one. In the 4 by 4
            // box with a pen of 1, row 1 is cut to 1 to 2 by the row above and by its own ends, so
            // the pen gets pixels 0 and 3.
            Inside = {0, Width};
            for (int Step = -PenWidth; Step <= PenWidth; ++Step) {
                const int Across = PenWidth - std::abs(Step);
                const TSpan Other = Outline[static_cast<std::size_t>(Row + Step)];
                Inside = {std::max(Inside.First, Other.First + Across),
                          std::min(Inside.Last, Other.Last - Across)};
            }
        }
        // Each pixel is covered once: the pen's ends of the row around the brush's middle.
        if (Inside.First > Inside.Last) {
            Add(FPenShape, Row, Own.First, Own.Last);
            continue;
        }
        Add(FPenShape, Row, Own.First, Inside.First - 1);
        Add(FBrushShape, Row, Inside.First, Inside.Last);
        Add(FPenShape, Row, Inside.Last + 1, Own.Last);
    }
}

void TCanvas::Place(std::span<const TRowSpan> Shape, int Left, int Top, const TRect& Visible,
                    std::vector<TRowSpan>& Rows) {
    // Clearing keeps the vector's storage, so repeated drawing reuses it.
    Rows.clear();
    for (const TRowSpan& Span : Shape) {
        const int Y = Top + Span.Y;
        const int First = std::max(Left + Span.First, Visible.Left);
        const int Last = std::min(Left + Span.Last, Visible.Right - 1);
        if (Y >= Visible.Top && Y < Visible.Bottom && First <= Last) {
            Rows.push_back({Y, First, Last});
        }
    }
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    if (FDevice == nullptr) {
        return;
    }
    // The corners may come in either order.
    if (X2 < X1) {
        std::swap(X1, X2);
    }
    if (Y2 < Y1) {
        std::swap(Y1, Y2);
    }
    // The ellipse is drawn in device pixels: every ellipse of one logical size has one device
    // size, and the pen is as wide as a logical pixel.
    const double Scale = FDevice->Scale();
    const auto ToDevice = [Scale](int Logical) {
        return static_cast<int>(std::lround(Logical * Scale));
    };
    const int PenWidth = std::max(1, ToDevice(1));
    // The size is rounded apart from the position. At a scale of 1.5, X from 1 to 4 gives 2 to 7
    // and X from 2 to 5 gives 3 to 8, both 5 wide; rounding each edge by itself would give widths
    // of 4 and 5.
    const TRect Box{ToDevice(X1), ToDevice(Y1), ToDevice(X1) + ToDevice(X2 - X1),
                    ToDevice(Y1) + ToDevice(Y2 - Y1)};
    const TRect Visible = Intersect(Box, FDevice->Bounds());
    if (Box.IsEmpty() || Visible.IsEmpty()) {
        return;
    }
    // Colours and position are not part of the shape, so moving or recolouring an ellipse of the
    // same size needs no new computation. The shape is computed for the whole box, even when only
    // part of it is visible.
    if (Box.Width() != FShapeWidth || Box.Height() != FShapeHeight || PenWidth != FShapePenWidth) {
        ComputeShape(Box.Width(), Box.Height(), PenWidth);
    }
    const TShape Shape{FShapeWidth, FShapeHeight, Pen.Color, Brush.Color, FPenShape, FBrushShape};
    // A device that returns true has drawn the shape itself. Otherwise the spans are moved into
    // place, clipped and filled, pen and brush apart.
    if (!FDevice->Stamp(Shape, Box.Left, Box.Top)) {
        Place(FPenShape, Box.Left, Box.Top, Visible, FPenRows);
        Place(FBrushShape, Box.Left, Box.Top, Visible, FBrushRows);
        FDevice->FillSpans(Pen.Color, FPenRows);
        FDevice->FillSpans(Brush.Color, FBrushRows);
    }
    // Reported on both paths, and only for the part within the device's bounds.
    FDevice->Changed(Visible);
}
