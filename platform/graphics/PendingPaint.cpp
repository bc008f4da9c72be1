/*
 * Keeps drawing in one of two states. At first each call appends its rows or pixels to a shared
 * list, plus an operation that says where they lie. When a list would pass its bound, or memory
 * for it runs out, MakePicture replays the operations into a private picture and empties the
 * lists, and later calls draw straight into that picture and record damage. DrawInto replays the
 * list or copies the damaged parts, then Clear returns to the first state. Operations are replayed
 * in the order they came, since later drawing covers earlier.
 */
#include "platform/graphics/PendingPaint.h"

#include <algorithm>
#include <new>

namespace {

// Spans must not be empty, as the first one seeds the box. Last is included but Right is not,
// hence the 1 added: First 3 and Last 5 give Left 3 and Right 6.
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
    // Reaching the bound exactly is still allowed. When MakePicture succeeds, HasPicture turns
    // true and this same call goes on into the branch below, after the older operations were
    // replayed.
    if (!HasPicture() && FRows.size() + Spans.size() > FMaxRows && !MakePicture(Shown)) {
        return false;
    }
    if (HasPicture()) {
        const TRect Area = Intersect(RowsBounds(Spans), FPictureSurface.Bounds());
        // The rows must be copied from Shown before the fill: the picture starts uninitialised,
        // and a copy made afterwards would wipe out the fill.
        ReadyRows(Area, Shown);
        TSurfaceDevice(FPictureSurface).FillSpans(Color, Spans);
        FPictureDamage.Add(Area);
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
        // Rows may have been added before the operation failed to be; dropping them keeps the list
        // matched to its operations. The repeated call finds a picture and so takes the branch
        // above, without coming back here.
        FRows.resize(First);
        return MakePicture(Shown) && FillSpans(Color, Spans, Shown);
    }
    return true;
}

bool TPendingPaint::DrawImage(const TPixelSurface& Image, int Left, int Top,
                              const TPixelSurface& Shown) {
    // Cutting to Shown first means hidden pixels neither count towards the bound nor get copied.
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
        ReadyRows(Area, Shown);
        TSurfaceDevice(FPictureSurface).DrawImage(Image, Left, Top);
        FPictureDamage.Add(Area);
        return true;
    }
    // Only the part that shows is kept, in the image's own format.
    const std::size_t First = FImagePixels.size();
    try {
        // Reserving the whole amount at once makes a shortage show before any row is copied.
        FImagePixels.reserve(First + Pixels);
        for (int Y = Area.Top; Y < Area.Bottom; ++Y) {
            // Skips the part cut off at the top and left: with Left -3 and Top -2, copying starts
            // at the image's row 2, column 3.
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

// Both allocations come before any replay, so when either fails the kept operations are untouched
// and the caller can still draw them elsewhere.
bool TPendingPaint::MakePicture(const TPixelSurface& Shown) {
    // The picture's rows are copied from Shown only as drawing reaches them: a flood of drawing
    // in a few rows does not stop for a copy of the whole window.
    FPicture.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(Shown.Width) *
                                                    static_cast<std::size_t>(Shown.Height)]);
    if (FPicture == nullptr) {
        return false;
    }
    try {
        FPictureRows.assign(static_cast<std::size_t>(Shown.Height), false);
    } catch (const std::bad_alloc&) {
        FPicture.reset();
        return false;
    }
    // The picture takes Shown's format because CopyRect moves pixels between the two without
    // converting them.
    FPictureSurface = {FPicture.get(), Shown.Width, Shown.Height, Shown.Width, Shown.Format};
    for (const TOperation& Operation : FOperations) {
        const TRect Area =
            Intersect(Operation.IsImage
                          ? TRect{Operation.Left, Operation.Top, Operation.Left + Operation.Width,
                                  Operation.Top + Operation.Height}
                          : RowsBounds(std::span(FRows).subspan(Operation.First, Operation.Count)),
                      FPictureSurface.Bounds());
        ReadyRows(Area, Shown);
        Replay(Operation, FRows, FImagePixels, FPictureSurface);
        FPictureDamage.Add(Area);
    }
    // Emptied only after the replay, which reads them. From here on IsEmpty depends on the damage
    // alone.
    FOperations.clear();
    FRows.clear();
    FImagePixels.clear();
    return true;
}

// Copies whole rows, however narrow Area is, because FPictureRows has one flag a row. A row is
// copied once; a second copy would erase what was drawn on it. While there is a picture, Shown
// must keep the size it had when the picture was made.
void TPendingPaint::ReadyRows(const TRect& Area, const TPixelSurface& Shown) {
    for (int Y = std::max(Area.Top, 0); Y < std::min(Area.Bottom, Shown.Height); ++Y) {
        if (!FPictureRows[static_cast<std::size_t>(Y)]) {
            CopyRect(Shown, FPictureSurface, {0, Y, Shown.Width, Y + 1});
            FPictureRows[static_cast<std::size_t>(Y)] = true;
        }
    }
}

// Kept image pixels are packed without gaps, so the image's width is also its stride. First is an
// index rather than a pointer, which stays valid when the vectors grow.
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
        // Damage merged past its bound may span rows nothing drew on, which the picture never
        // had from what is shown: those the target holds already.
        for (const TRect& Damaged : FPictureDamage.Rects()) {
            for (int Y = Damaged.Top; Y < Damaged.Bottom; ++Y) {
                if (FPictureRows[static_cast<std::size_t>(Y)]) {
                    CopyRect(FPictureSurface, Target, {Damaged.Left, Y, Damaged.Right, Y + 1});
                }
            }
        }
    } else {
        for (const TOperation& Operation : FOperations) {
            Replay(Operation, FRows, FImagePixels, Target);
        }
    }
    // Forgetting everything here keeps the next DrawInto from drawing the same operations again.
    Clear();
}

void TPendingPaint::Clear() {
    FOperations.clear();
    FRows.clear();
    FImagePixels.clear();
    FPictureDamage.Clear();
    // The picture is the window's size: it goes at once, not with the next flood.
    FPicture.reset();
    // Swapping with an empty vector gives the memory back, where clear() could keep the capacity.
    std::vector<bool>().swap(FPictureRows);
    // The surface holds a plain pointer into the picture just freed, so it is reset with it.
    FPictureSurface = {};
}
