/*
 * Draws a dialog straight into its owner's buffer: drawing calls are shifted by the top left
 * corner of FArea and passed to the owner's paint device. Points on the owner's surface go the
 * other way, scaled to device pixels and then shifted back. The owner must outlive the dialog,
 * whose destructor still paints and presents through it.
 */
#include "platform/backends/wayland/Dialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/backends/wayland/Window.h"

TWlDialog::TWlDialog(TWlWindow& Owner, TWindowId Id, const TWindowSettings& Settings)
    : FOwner(Owner), FId(Id) {
    // A dialog larger than the owner is cut to it. A 600x400 one on 1920x1080 gets FArea {660,
    // 340, 1260, 740}.
    const TRect Under = Owner.PaintDevice().Bounds();
    const int Width = std::min(Settings.Restored.Width(), Under.Width());
    const int Height = std::min(Settings.Restored.Height(), Under.Height());
    const int Left = (Under.Width() - Width) / 2;
    const int Top = (Under.Height() - Height) / 2;
    FArea = {Left, Top, Left + Width, Top + Height};
}

TWlDialog::~TWlDialog() {
    std::vector<TRowSpan> Rows;
    for (int Y = 0; Y < FArea.Height(); ++Y) {
        Rows.push_back({Y, 0, FArea.Width() - 1});
    }
    FillSpans(FOwner.Color(), Rows);
    // The owner's FillSpans records no damage, so without this the refilled area would not be
    // committed.
    Changed(Bounds());
    FOwner.Present();
}

void TWlDialog::Present() {
    FOwner.Present();
}

bool TWlDialog::Contains(int X, int Y, int& DialogX, int& DialogY) const {
    const double Factor = Scale();
    // At factor 1.5 with FArea.Left 660, X 441 gives 661.5, floored to 661, so DialogX is 1.
    DialogX = static_cast<int>(std::floor(X * Factor)) - FArea.Left;
    DialogY = static_cast<int>(std::floor(Y * Factor)) - FArea.Top;
    return DialogX >= 0 && DialogX < FArea.Width() && DialogY >= 0 && DialogY < FArea.Height();
}

double TWlDialog::Scale() const {
    return FOwner.ScaleFactor();
}

void TWlDialog::FillSpans(TColor Color, std::span<const TRowSpan> Spans) {
    std::vector<TRowSpan> Placed;
    Placed.reserve(Spans.size());
    for (const TRowSpan& Span : Spans) {
        Placed.push_back({Span.Y + FArea.Top, Span.First + FArea.Left, Span.Last + FArea.Left});
    }
    FOwner.PaintDevice().FillSpans(Color, Placed);
}

void TWlDialog::Changed(const TRect& Area) {
    FOwner.PaintDevice().Changed({Area.Left + FArea.Left, Area.Top + FArea.Top,
                                  Area.Right + FArea.Left, Area.Bottom + FArea.Top});
}

void TWlDialog::DrawImage(const TPixelSurface& Image, int Left, int Top) {
    // Cut to the dialog first: the owner cuts only at its own edges.
    const TRect Area = Intersect({Left, Top, Left + Image.Width, Top + Image.Height}, Bounds());
    if (Area.IsEmpty()) {
        return;
    }
    // With Left -10 and Top -5, the part starts 5 rows and 10 pixels into the image.
    const TPixelSurface Part{Image.Pixels + (Area.Top - Top) * Image.Stride + (Area.Left - Left),
                             Area.Width(), Area.Height(), Image.Stride, Image.Format};
    FOwner.PaintDevice().DrawImage(Part, Area.Left + FArea.Left, Area.Top + FArea.Top);
}
