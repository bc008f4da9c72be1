#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/WindowSystem.h"
#include "platform/x11/Connection.h"

// A dialog: a window of fixed size centred on its owner, which a window manager keeps above it
// (transient for it, of the dialog type, modal) and gives the keyboard to; with none, it takes
// the keyboard itself and gives it back when it goes. Its contents are kept in a pixmap, so it
// repaints itself wherever the server uncovers it.
class TX11DialogWindow;
// The backend's dialogs that exist now, each listed while it lives.
using TX11Dialogs = std::vector<TX11DialogWindow*>;

class TX11DialogWindow : public TNativeWindow, public TPaintDevice {
public:
    TX11DialogWindow(const TX11Connection& Connection, TX11Dialogs& Dialogs,
                     const TWindowSettings& Settings);
    ~TX11DialogWindow() override;
    TX11DialogWindow(const TX11DialogWindow&) = delete;
    TX11DialogWindow& operator=(const TX11DialogWindow&) = delete;

    Window Handle() const { return FHandle; }

    TWindowId Id() const override { return static_cast<TWindowId>(FHandle); }
    void Show() override;
    TPaintDevice& PaintDevice() override { return *this; }
    void Present() override;

    TRect Bounds() const override { return {0, 0, FWidth, FHeight}; }
    void FillSpans(TColor Color, std::span<const TRowSpan> Spans) override;
    void DrawImage(const TPixelSurface& Image, int Left, int Top) override;

    // The server uncovered part of it (Expose).
    void Exposed() { Present(); }
    // The server mapped it (MapNotify): time to get the keyboard.
    void Mapped();
    // The window manager offers the keyboard (WM_TAKE_FOCUS).
    void TakeFocus(Time At);

private:
    void SetProperties(const TWindowSettings& Settings);
    Time ServerTime();

    const TX11Connection& FConnection;
    TX11Dialogs& FDialogs;
    Window FOwner = None;
    Window FHandle = None;
    int FWidth = 0;
    int FHeight = 0;
    Pixmap FBuffer = None;
    GC FContext = nullptr;
    bool FWindowManager = false;
    Time FOpenedAt = CurrentTime;
    Window FFocusBefore = None;
    bool FTookFocus = false;
};
