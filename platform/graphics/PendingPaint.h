#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/graphics/Graphics.h"

// What a window draws while the window system holds every buffer it has: kept, in the order it was
// drawn, and drawn into the first buffer that comes back. It keeps rows and image pixels up to a
// bound; past it, it draws what it kept, and then everything after, into a picture of its own
// that takes each row from what is shown as drawing first reaches it. However much is drawn,
// nothing is lost, and the memory kept stays below the bound plus one picture the window's size,
// given back once drawn.
class TPendingPaint {
public:
    // 65,536 rows take 768 KiB, far above a frame's worth of a pointer's trail (some 50 rows a
    // circle); 262,144 image pixels (1 MiB) hold a message box's picture several times over.
    static constexpr std::size_t DefaultMaxRows = 65536;
    static constexpr std::size_t DefaultMaxImagePixels = 262144;

    explicit TPendingPaint(std::size_t MaxRows = DefaultMaxRows,
                           std::size_t MaxImagePixels = DefaultMaxImagePixels);

    bool IsEmpty() const { return FOperations.empty() && FPictureDamage.IsEmpty(); }
    // Whether it went past its bound and draws into its picture now.
    bool HasPicture() const { return FPicture != nullptr; }

    // Keeps Spans in Color, drawn over Shown: what the window shows now, read only when the
    // bound is passed. Returns false where it keeps nothing (past the bound, with no memory for
    // the picture): then the caller draws what is kept, and this, somewhere else itself.
    bool FillSpans(TColor Color, std::span<const TRowSpan> Spans, const TPixelSurface& Shown);
    // Keeps a copy of Image placed at (Left, Top), cut off at Shown's bounds; returns as above.
    bool DrawImage(const TPixelSurface& Image, int Left, int Top, const TPixelSurface& Shown);
    // Draws what is kept into Target, which shows what Shown showed, and forgets it.
    void DrawInto(const TPixelSurface& Target);
    void Clear();

private:
    struct TOperation {
        bool IsImage = false;
        TColor Color;
        // Rows or image pixels, from First on, in FRows or FImagePixels.
        std::size_t First = 0;
        std::size_t Count = 0;
        // An image's place and size.
        int Left = 0;
        int Top = 0;
        int Width = 0;
        int Height = 0;
        TPixelFormat Format;
    };

    // Draws what is kept into a copy of Shown, from then on the place all drawing goes; false
    // without the memory for it.
    bool MakePicture(const TPixelSurface& Shown);
    // Copies into the picture the rows of Area it has not had from Shown yet.
    void ReadyRows(const TRect& Area, const TPixelSurface& Shown);
    static void Replay(const TOperation& Operation, std::span<const TRowSpan> Rows,
                       std::span<std::uint32_t> Pixels, const TPixelSurface& Target);

    std::size_t FMaxRows;
    std::size_t FMaxImagePixels;
    std::vector<TOperation> FOperations;
    std::vector<TRowSpan> FRows;
    std::vector<std::uint32_t> FImagePixels;
    std::unique_ptr<std::uint32_t[]> FPicture;
    // Which rows of the picture hold what Shown holds, drawn over or not.
    std::vector<bool> FPictureRows;
    TPixelSurface FPictureSurface;
    TDirtyRegion FPictureDamage{64};
};
