#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "platform/WindowSystem.h"
#include "platform/x11/Connection.h"

// A top-level window on the X server. Its background pixel is the form's colour, so the server
// itself refills whatever is uncovered before it even tells us. Drawing goes to the server and
// nothing of it is kept on our side: a shape drawn again and again (the trail's circle) is
// rendered once into a pixmap and copied through its own shape as a clip mask, one request per
// circle; anything else goes as filled rectangles.
class TX11Window;
// The backend's windows that exist now, each listed while it lives.
using TX11Windows = std::vector<TX11Window*>;

class TX11Window : public TNativeWindow, public TPaintDevice {
public:
    TX11Window(const TX11Connection& Connection, TX11Windows& Windows,
               const TWindowSettings& Settings);
    ~TX11Window() override;

    Window Handle() const { return FHandle; }

    TWindowId Id() const override { return static_cast<TWindowId>(FHandle); }
    void Show() override;
    TPaintDevice& PaintDevice() override { return *this; }
    void Present() override;

    TRect Bounds() const override { return {0, 0, FWidth, FHeight}; }
    // As the desktop's resolution (Xft.dpi) says, as the message box reads it too: a form is
    // drawn in logical pixels of 96 dpi, and its input comes in them.
    double Scale() const override { return FScale; }
    // A position the server reports, in the window's pixels, as a logical one.
    int ToLogical(int Device) const;
    void FillSpans(TColor Color, std::span<const TRowSpan> Spans) override;
    bool Stamp(const TShape& Shape, int Left, int Top) override;

    // The server reports the window's new size (ConfigureNotify).
    void Resized(int Width, int Height);
    // The screen's monitors changed (RandR): a window made to cover its monitor covers the one
    // it is on now, at its new size, where no window manager does that for it.
    void MonitorsChanged();
    // The server reports the window mapped (MapNotify): no more asking.
    void Mapped() { FMapDueAt.reset(); }
    // While a map is not answered, when to ask again; a window manager that is still starting
    // drops the requests that come before it listens.
    std::optional<std::chrono::steady_clock::time_point> MapDueAt() const { return FMapDueAt; }
    void AskToMapAgain();

private:
    // A shape kept on the server: its pixels, and its outline as the clip mask to copy through.
    struct TStamp {
        int Width = 0;
        int Height = 0;
        TColor Pen;
        TColor Brush;
        Pixmap Picture = 0;
        Pixmap Mask = 0;
        GC Context = nullptr;
    };

    GC ContextFor(TColor Color);
    void FillRows(Drawable Target, GC Context, std::span<const TRowSpan> Rows);
    void KeepStamp(const TShape& Shape);
    void ReleaseStamp();

    const TX11Connection& FConnection;
    TX11Windows& FWindows;
    Window FHandle = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FCoversMonitor = false;
    double FScale = 1;
    bool FAsksForMap = true;
    int FMapRequests = 0;
    std::optional<std::chrono::steady_clock::time_point> FMapDueAt;
    // A graphics context per colour drawn: pen and brush, each switch of colour costs nothing.
    std::vector<std::pair<TColor, GC>> FContexts;
    std::vector<XRectangle> FRectangles;
    std::optional<TStamp> FStamp;
};
