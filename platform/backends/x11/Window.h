#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/backends/x11/Connection.h"
#include "platform/backends/x11/Outputs.h"
#include "platform/windowing/WindowMap.h"
#include "platform/windowing/WindowSystem.h"

class TX11TopLevel;
// The backend's windows that exist now, forms' and dialogs alike, by their handle: where the
// event loop takes what the server reports about a window.
using TX11Windows = TWindowMap<Window, TX11TopLevel>;

// What every window of the backend has, a form's or a dialog: a top-level window of the server,
// in the backend's window map while it lives. The event loop hands it what the server reports
// about it; a notice the window has no use for does nothing.
class TX11TopLevel : public TNativeWindow, public TPaintDevice {
public:
    ~TX11TopLevel() override;
    TX11TopLevel(const TX11TopLevel&) = delete;
    TX11TopLevel& operator=(const TX11TopLevel&) = delete;

    TWindowId Id() const override { return static_cast<TWindowId>(FHandle); }
    TPaintDevice& PaintDevice() override { return *this; }
    // A position the server reports, in the window's pixels, as a logical one.
    int ToLogical(int Device) const;

    // The server mapped the window (MapNotify).
    virtual void Mapped() = 0;
    // The server unmapped it (UnmapNotify): a window manager hid it.
    virtual void Unmapped() {}
    // A property of the window changed (PropertyNotify), where the window asked to hear of it.
    virtual void PropertyChanged(Atom) {}
    // The server uncovered part of the window, and this is the last Expose of the series.
    virtual void Exposed() {}
    // The server reports the window's new size (ConfigureNotify).
    virtual void Resized(int Width, int Height);
    // The window manager offers the window the keyboard (WM_TAKE_FOCUS).
    virtual void TakeFocus(Time At);
    // The screen's monitors changed (RandR).
    virtual void MonitorsChanged() {}
    // Where the window's top-left corner lies on the root window now; none if it is gone.
    std::optional<std::pair<int, int>> RootOrigin() const;
    // Whether the window is where it stays, so that a position the server reports in it stays
    // where it is on the screen.
    virtual bool Placed() const { return true; }
    // While a map request is unanswered, when to ask again.
    virtual std::optional<std::chrono::steady_clock::time_point> MapDueAt() const {
        return std::nullopt;
    }
    virtual void AskToMapAgain() {}

protected:
    TX11TopLevel(const TX11Connection& Connection, TX11Windows& Windows);
    // Puts the window in the map, once FHandle is made; it leaves the map as it is destroyed.
    void AddToMap() { FWindows.Add(FHandle, *this); }
    // The state a window manager gave the window (NormalState, IconicState) where Property, the
    // property a PropertyNotify names, is its WM_STATE; none for any other.
    std::optional<long> WmStateIn(Atom Property) const;
    // Fills Rows of Target with Context's colour, all in one request.
    void FillRows(Drawable Target, GC Context, std::span<const TRowSpan> Rows);

    const TX11Connection& FConnection;
    Window FHandle = None;

private:
    TX11Windows& FWindows;
    std::vector<XRectangle> FRectangles;
    // WM_STATE's atom, asked for when a property first changes.
    mutable Atom FWmState = None;
};

// A position the server reports in the window Handle, in that window's logical pixels; as it is
// for a window not in Windows.
std::pair<int, int> LogicalPosition(const TX11Windows& Windows, Window Handle, int X, int Y);

// A form's window. Its background pixel is the form's colour, so the server itself refills
// whatever is uncovered before it even tells us. Drawing goes to the server and nothing of it is
// kept on our side: a shape drawn again and again (the trail's circle) is rendered once into a
// pixmap and copied through its own shape as a clip mask, one request per circle; anything else
// goes as filled rectangles.
class TX11Window : public TX11TopLevel {
public:
    TX11Window(const TX11Connection& Connection, const TX11Outputs& Outputs, TX11Windows& Windows,
               const TWindowSettings& Settings);
    ~TX11Window() override;

    void Show() override;
    void Present() override;

    TRect Bounds() const override { return {0, 0, FWidth, FHeight}; }
    // As the desktop's resolution (Xft.dpi) says, as the message box reads it too: a form is
    // drawn in logical pixels of 96 dpi, and its input comes in them.
    double Scale() const override { return FScale; }
    void FillSpans(TColor Color, std::span<const TRowSpan> Spans) override;
    bool Stamp(const TShape& Shape, int Left, int Top) override;

    // Once the server answers the map request, the window stops asking; whatever it showed
    // before it was hidden is gone.
    void Mapped() override;
    void Resized(int Width, int Height) override;
    // A window made to cover its monitor covers the one it is on now, at its new size, where no
    // window manager does that for it.
    void MonitorsChanged() override;
    // A window made to cover its monitor is placed once it covers it, where a window manager
    // puts it there.
    bool Placed() const override;
    // A window manager may minimise the window and keep it mapped (mutter): shown again, it is
    // cleared as on a map.
    void PropertyChanged(Atom Property) override;
    // A window manager that is still starting drops the requests that come before it listens,
    // so an unanswered map request is sent again.
    std::optional<std::chrono::steady_clock::time_point> MapDueAt() const override {
        return FMapDueAt;
    }
    void AskToMapAgain() override;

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
    void KeepStamp(const TShape& Shape);
    void ReleaseStamp();

    const TX11Outputs& FOutputs;
    int FWidth = 0;
    int FHeight = 0;
    bool FCoversMonitor = false;
    double FScale = 1;
    bool FAsksForMap = true;
    bool FIconic = false;
    int FMapRequests = 0;
    std::optional<std::chrono::steady_clock::time_point> FMapDueAt;
    // Each colour drawn keeps a graphics context of its own, so that switching between pen and
    // brush costs no request.
    std::vector<std::pair<TColor, GC>> FContexts;
    std::optional<TStamp> FStamp;
};
