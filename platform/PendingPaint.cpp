#include "platform/PendingPaint.h"

#include <algorithm>
#include <new>

namespace {

TRect RowsBounds(std::span<const TRowSpan> Spans) {
    TRect Bounds{Spans[0].First, Spans[0].Y, Spans[0].Last + 1, Spans[0].Y + 1};
    for (const TRowSpan& Span : Spans.subspan(1)) {
        Bounds = Union(Bounds, {Span.First, Span.Y, Span.Last + 1, Span.Y + 1});
    }
    return Bounds;
}

} // namespace

TPendingPaint::TPendingPaint(std::size_t MaxRows, std::size_t MaxImagePixels)
    : FMaxRows(MaxRows), FMaxImagePixels(MaxImagePixels) {}

bool TPendingPaint::FillSpans(TColor Color, std::span<const TRowSpan> Spans,
                              const TPixelSurface& Shown) {
    if (Spans.empty()) {
        return true;
    }
    if (!HasPicture() && FRows.size() + Spans.size() > FMaxRows && !MakePicture(Shown)) {
        return false;
    }
    if (HasPicture()) {
        TSurfaceDevice(FPictureSurface).FillSpans(Color, Spans);
        FPictureDamage.Add(Intersect(RowsBounds(Spans), FPictureSurface.Bounds()));
        return true;
    }
    const std::size_t First = FRows.size();
    try {
        FRows.insert(FRows.end(), Spans.begin(), Spans.end());
        TOperation Rows;
        Rows.Color = Color;
        Rows.First = First;
        Rows.Count = Spans.size();
        FOperations.push_back(Rows);
    } catch (const std::bad_alloc&) {
        FRows.resize(First);
        return MakePicture(Shown) && FillSpans(Color, Spans, Shown);
    }
    return true;
}

bool TPendingPaint::DrawImage(const TPixelSurface& Image, int Left, int Top,
                              const TPixelSurface& Shown) {
    const TRect Area =
        Intersect({Left, Top, Left + Image.Width, Top + Image.Height}, Shown.Bounds());
    if (Area.IsEmpty()) {
        return true;
    }
    const std::size_t Pixels =
        static_cast<std::size_t>(Area.Width()) * static_cast<std::size_t>(Area.Height());
    if (!HasPicture() && FImagePixels.size() + Pixels > FMaxImagePixels && !MakePicture(Shown)) {
        return false;
    }
    if (HasPicture()) {
        TSurfaceDevice(FPictureSurface).DrawImage(Image, Left, Top);
        FPictureDamage.Add(Area);
        return true;
    }
    // Only the part that shows is kept, in the image's own format.
    const std::size_t First = FImagePixels.size();
    try {
        FImagePixels.reserve(First + Pixels);
        for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
            const std::uint32_t* Row = Image.Pixels + (Y - Top) * Image.Stride + (Area.Left - Left);
            FImagePixels.insert(FImagePixels.end(), Row, Row + Area.Width());
        }
        TOperation Placed;
        Placed.IsImage = true;
        Placed.First = First;
        Placed.Count = Pixels;
        Placed.Left = Area.Left;
        Placed.Top = Area.Top;
        Placed.Width = Area.Width();
        Placed.Height = Area.Height();
        Placed.Format = Image.Format;
        FOperations.push_back(Placed);
    } catch (const std::bad_alloc&) {
        FImagePixels.resize(First);
        return MakePicture(Shown) && DrawImage(Image, Left, Top, Shown);
    }
    return true;
}

bool TPendingPaint::MakePicture(const TPixelSurface& Shown) {
    try {
        FPicture.resize(static_cast<std::size_t>(Shown.Width) *
                        static_cast<std::size_t>(Shown.Height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    FPictureSurface = {FPicture.data(), Shown.Width, Shown.Height, Shown.Width, Shown.Format};
    CopyRect(Shown, FPictureSurface, Shown.Bounds());
    for (const TOperation& Operation : FOperations) {
        Replay(Operation, FRows, FImagePixels, FPictureSurface);
        FPictureDamage.Add(
            Operation.IsImage
                ? TRect{Operation.Left, Operation.Top, Operation.Left + Operation.Width,
                        Operation.Top + Operation.Height}
                : RowsBounds(std::span(FRows).subspan(Operation.First, Operation.Count)));
    }
    FOperations.clear();
    FRows.clear();
    FImagePixels.clear();
    return true;
}

void TPendingPaint::Replay(const TOperation& Operation, std::span<const TRowSpan> Rows,
                           std::span<std::uint32_t> Pixels, const TPixelSurface& Target) {
    TSurfaceDevice Device(Target);
    if (Operation.IsImage) {
        Device.DrawImage({Pixels.data() + Operation.First, Operation.Width, Operation.Height,
                          Operation.Width, Operation.Format},
                         Operation.Left, Operation.Top);
    } else {
        Device.FillSpans(Operation.Color, Rows.subspan(Operation.First, Operation.Count));
    }
}

void TPendingPaint::DrawInto(const TPixelSurface& Target) {
    if (HasPicture()) {
        for (const TRect& Damaged : FPictureDamage.Rects()) {
            CopyRect(FPictureSurface, Target, Intersect(Damaged, FPictureSurface.Bounds()));
        }
    } else {
        for (const TOperation& Operation : FOperations) {
            Replay(Operation, FRows, FImagePixels, Target);
        }
    }
    Clear();
}

void TPendingPaint::Clear() {
    FOperations.clear();
    FRows.clear();
    FImagePixels.clear();
    FPictureDamage.Clear();
    // The picture is the window's size: it goes at once, not with the next flood.
    std::vector<std::uint32_t>().swap(FPicture);
    FPictureSurface = {};
}
