#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/backends/x11/Connection.h"
#include "platform/backends/x11/Window.h"
#include "platform/windowing/WindowSystem.h"

// A dialog: a window of fixed size centred on its owner, which a window manager keeps above it
// (transient for it, of the dialog type, modal) and gives the keyboard to; with none, it takes
// the keyboard itself and gives it back when it goes. Its contents are kept in a pixmap, so it
// repaints itself wherever the server uncovers it. Nothing hides it while it is up, and what it
// covered of its owner shows the owner's colour again once it goes.
class TX11Dialog : public TX11TopLevel {
public:
    TX11Dialog(const TX11Connection& Connection, TX11Windows& Windows,
               const TWindowSettings& Settings);
    ~TX11Dialog() override;

    void Show() override;
    void Present() override;

    TRect Bounds() const override { return {0, 0, FWidth, FHeight}; }
    void FillSpans(TColor Color, std::span<const TRowSpan> Spans) override;
    void DrawImage(const TPixelSurface& Image, int Left, int Top) override;

    // Once mapped, the dialog gets the keyboard.
    void Mapped() override;
    void Exposed() override { Present(); }
    void TakeFocus(Time At) override;
    // A window manager that hides the dialog (its iconify button or key) hides it no longer.
    void Unmapped() override { ShowAgain(); }
    void PropertyChanged(Atom Property) override;

private:
    Time ServerTime();
    // Shows the owner and the dialog again, the dialog above with the keyboard.
    void ShowAgain();
    // Asks the window manager to give the dialog the keyboard, raising it.
    void AskToActivate();
    // Where the dialog lies on its owner, the window manager's frame around it included.
    std::optional<TRect> AreaOnOwner() const;

    Window FOwner = None;
    int FWidth = 0;
    int FHeight = 0;
    Pixmap FBuffer = None;
    GC FContext = nullptr;
    bool FWindowManager = false;
    Time FOpenedAt = CurrentTime;
    Window FFocusBefore = None;
    bool FTookFocus = false;
};
