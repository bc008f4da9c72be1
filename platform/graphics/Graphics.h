#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

struct TColor {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    constexpr bool operator==(const TColor&) const = default;
};

inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clWhite{255, 255, 255};
inline constexpr TColor clBtnFace{240, 240, 240};
inline constexpr TColor clWindowText{0, 0, 0};

// The colour a stored description names ("clBtnFace"), if it is one this platform knows.
std::optional<TColor> IdentToColor(std::string_view Ident);

// A rectangle in pixels; Right and Bottom lie just outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool operator==(const TRect&) const = default;
};

TRect Intersect(const TRect& A, const TRect& B);
TRect Union(const TRect& A, const TRect& B);

// Where each colour channel sits in a 32-bit pixel.
struct TPixelFormat {
    std::uint8_t RedShift = 16;
    std::uint8_t GreenShift = 8;
    std::uint8_t BlueShift = 0;

    constexpr std::uint32_t Pack(TColor Color) const {
        return std::uint32_t{Color.R} << RedShift | std::uint32_t{Color.G} << GreenShift |
               std::uint32_t{Color.B} << BlueShift;
    }
    constexpr TColor Unpack(std::uint32_t Pixel) const {
        return {static_cast<std::uint8_t>(Pixel >> RedShift),
                static_cast<std::uint8_t>(Pixel >> GreenShift),
                static_cast<std::uint8_t>(Pixel >> BlueShift)};
    }
};

// 32-bit pixels someone else owns: a window's surface, or a test's buffer.
struct TPixelSurface {
    std::uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    int Stride = 0; // pixels from one row to the next
    TPixelFormat Format;

    TRect Bounds() const { return {0, 0, Width, Height}; }
    TColor ColorAt(int X, int Y) const { return Format.Unpack(Pixels[Y * Stride + X]); }
};

void FillRect(const TPixelSurface& Surface, const TRect& Rect, TColor Color);
// Copies Rect's pixels from From to the same place in To; both have the same format and hold it.
void CopyRect(const TPixelSurface& From, const TPixelSurface& To, const TRect& Rect);

// The parts of a surface changed since the window last showed it. It holds a bounded number of
// rectangles; beyond that they merge into their bounding box, so no flood of drawing can make it
// grow.
class TDirtyRegion {
public:
    explicit TDirtyRegion(std::size_t Capacity = 1024);

    void Add(const TRect& Rect);
    std::span<const TRect> Rects() const { return FRects; }
    bool IsEmpty() const { return FRects.empty(); }
    std::size_t Capacity() const { return FCapacity; }
    void Clear() { FRects.clear(); }

private:
    std::size_t FCapacity;
    std::vector<TRect> FRects;
};

// Rows of pixels of one colour: Y, and First to Last, both included.
struct TRowSpan {
    int Y = 0;
    int First = 0;
    int Last = 0;
};

// A shape's pixels as the canvas rasterised them, relative to its box: the rows of each colour.
// The same size and colours always come with the same rows.
struct TShape {
    int Width = 0;
    int Height = 0;
    TColor Pen;
    TColor Brush;
    std::span<const TRowSpan> PenRows;
    std::span<const TRowSpan> BrushRows;
};

// What a canvas draws on: a window on the window system's side, or pixels in memory. The canvas
// rasterises (the one definition of which pixels a shape covers) in device pixels and hands over
// a shape whole, or else its rows clipped to Bounds(), a colour at a time.
class TPaintDevice {
public:
    virtual ~TPaintDevice() = default;

    virtual TRect Bounds() const = 0;
    // Device pixels to a logical pixel: above 1 on a high-resolution output that says so, and
    // not always a whole number (150 %).
    virtual double Scale() const { return 1.0; }
    virtual void FillSpans(TColor Color, std::span<const TRowSpan> Spans) = 0;
    // Draws Shape with its box's top-left corner at (Left, Top), cut off at Bounds(), where the
    // device keeps shapes to place them again (a trail repeats one); false where it does not, and
    // the canvas hands over the rows.
    virtual bool Stamp(const TShape& Shape, int Left, int Top) {
        static_cast<void>(Shape);
        static_cast<void>(Left);
        static_cast<void>(Top);
        return false;
    }
    // A shape just drawn changed at most Area.
    virtual void Changed(const TRect& Area) { static_cast<void>(Area); }
    // Puts Image's pixels with its top-left corner at (Left, Top), cut off at Bounds(); by
    // default as runs of one colour.
    virtual void DrawImage(const TPixelSurface& Image, int Left, int Top);
};

// Draws into pixels in memory, recording what changed in Damage if there is one.
class TSurfaceDevice : public TPaintDevice {
public:
    TSurfaceDevice() = default;
    explicit TSurfaceDevice(const TPixelSurface& Surface, TDirtyRegion* Damage = nullptr)
        : FSurface(Surface), FDamage(Damage) {}

    const TPixelSurface& Surface() const { return FSurface; }

    TRect Bounds() const override { return FSurface.Bounds(); }
    void FillSpans(TColor Color, std::span<const TRowSpan> Spans) override;
    void Changed(const TRect& Area) override;
    void DrawImage(const TPixelSurface& Image, int Left, int Top) override;

private:
    TPixelSurface FSurface;
    TDirtyRegion* FDamage = nullptr;
};

// The pen draws outlines one pixel wide and solid, its colour replacing the pixels it covers.
struct TPen {
    TColor Color = clBlack;
};

// The brush fills solid.
struct TBrush {
    TColor Color = clWhite;
};

class TCanvas : public TObject {
public:
    TCanvas() = default;
    // Draws into Surface, recording what changed in Damage.
    explicit TCanvas(const TPixelSurface& Surface, TDirtyRegion* Damage = nullptr);

    TPen Pen;
    TBrush Brush;

    // The ellipse inscribed in the box from (X1, Y1) up to but not including (X2, Y2): outlined
    // with the pen, filled with the brush, cut off where it leaves the device.
    void Ellipse(int X1, int Y1, int X2, int Y2);

protected:
    void SetDevice(TPaintDevice* Device) { FDevice = Device; }

private:
    void ComputeShape(int Width, int Height, int PenWidth);
    // Shape's rows moved to its box at (Left, Top) and cut to Visible, into Rows.
    static void Place(std::span<const TRowSpan> Shape, int Left, int Top, const TRect& Visible,
                      std::vector<TRowSpan>& Rows);

    TSurfaceDevice FOwnSurface;
    TPaintDevice* FDevice = nullptr;
    // The outline and inside of the last ellipse size drawn, relative to its box: a trail
    // repeats one size.
    int FShapeWidth = 0;
    int FShapeHeight = 0;
    int FShapePenWidth = 0;
    std::vector<TRowSpan> FPenShape;
    std::vector<TRowSpan> FBrushShape;
    // The rows of the ellipse being drawn, per colour; kept to draw the next without allocating.
    std::vector<TRowSpan> FPenRows;
    std::vector<TRowSpan> FBrushRows;
};

// The canvas of a window: draws on the window's paint device.
class TControlCanvas : public TCanvas {
public:
    void Attach(TPaintDevice& Device) { SetDevice(&Device); }
};
