#pragma once

#include "platform/windowing/WindowSystem.h"

class TWlWindow;

// A dialog on Wayland is a rectangle of its owner's own surface, centred on it, drawn into the
// owner's buffer and shown with its frames. Every compositor shows it wherever it shows the
// owner (a subsurface or a second toplevel some leave behind a full-screen window), and no
// compositor decorates it, so the dialog draws its own title bar. When it goes, its area is
// refilled with the owner's colour, as where any window over it went away.
class TWlDialog : public TNativeWindow, private TPaintDevice {
public:
    TWlDialog(TWlWindow& Owner, TWindowId Id, const TWindowSettings& Settings);
    ~TWlDialog() override;
    TWlDialog(const TWlDialog&) = delete;
    TWlDialog& operator=(const TWlDialog&) = delete;

    TWindowId Id() const override { return FId; }
    // It shows with the owner's next frame, once drawn on.
    void Show() override {}
    TPaintDevice& PaintDevice() override { return *this; }
    void Present() override;

    TWlWindow& Owner() const { return FOwner; }
    // Says where a point of the owner's surface, in logical pixels, lies on the dialog, in its
    // device pixels; returns false if it lies beside it.
    bool Contains(int X, int Y, int& DialogX, int& DialogY) const;

private:
    // These draw for TPaintDevice, in device pixels.
    TRect Bounds() const override { return {0, 0, FArea.Width(), FArea.Height()}; }
    double Scale() const override;
    void FillSpans(TColor Color, std::span<const TRowSpan> Spans) override;
    void Changed(const TRect& Area) override;
    // The picture goes into the owner's buffer whole, in one copy.
    void DrawImage(const TPixelSurface& Image, int Left, int Top) override;

    TWlWindow& FOwner;
    TWindowId FId;
    // The dialog lies here on the owner's buffer, in device pixels.
    TRect FArea;
};
