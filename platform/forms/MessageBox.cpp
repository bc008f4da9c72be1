/*
 * Shows a modal message box by painting it in memory and copying the picture to a dialog window.
 * ShowMessageBox builds a TMessageDialog, whose Run takes the window system's events until one of
 * them closes the box, and puts those the caller must still see into Held. TMessageBoxPainter owns
 * the font, the layout and the pixels and needs no window, so PaintMessageBoxPicture can use it
 * alone to get the same image. If setting up the dialog throws EPlatformError, the message is
 * written to stderr instead.
 */
#include "platform/forms/MessageBox.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/PlatformError.h"
#include "platform/core/Utf8.h"
#include "platform/forms/MessageBoxInput.h"
#include "platform/forms/MessageBoxLayout.h"
#include "platform/graphics/TextRenderer.h"

namespace {

// The box's text is as large as desktops make their dialogs' text, at 96 dpi.
constexpr double FontPoints = 10;
// Multiplied by Scale this gives the font's resolution: at a scale of 1.5 the text is opened for
// 144 dpi.
constexpr double LogicalDpi = 96;
constexpr std::size_t BatchSize = 256;

// The box's look: its layout, and its pixels painted from it in memory.
class TMessageBoxPainter {
public:
    // The caption reaches the layout only when the box draws its own title bar. An empty caption
    // makes LayOutMessageBox leave the frame out, so OwnTitleBar with an empty caption gives no
    // title bar either.
    TMessageBoxPainter(std::string_view Text, std::string_view Caption, double Scale,
                       bool OwnTitleBar)
        : FFont(OpenTextRenderer(FontPoints, LogicalDpi * Scale)),
          FLayout(LayOutMessageBox(
              Text, {FFont->Ascent(), FFont->Descent(), FFont->LineHeight()},
              [this](std::string_view Part) { return FFont->Measure(Part); }, Scale,
              OwnTitleBar ? Caption : std::string_view())),
          FPixels(static_cast<std::size_t>(FLayout.Width * FLayout.Height)),
          FSurface{FPixels.data(), FLayout.Width, FLayout.Height, FLayout.Width, {}} {}

    const TMessageBoxLayout& Layout() const { return FLayout; }
    const std::vector<std::uint32_t>& Pixels() const { return FPixels; }

    // Repaints the whole picture, fills before texts so that the text ends up on top. The surface
    // returned refers to FPixels and is overwritten by the next call.
    const TPixelSurface& Paint(bool ButtonPressed, bool Focused) {
        FillRect(FSurface, FSurface.Bounds(), clBtnFace);
        const TMessageBoxScene Scene = PaintMessageBox(FLayout, ButtonPressed, Focused);
        for (const TBoxFill& Fill : Scene.Fills) {
            FillRect(FSurface, Intersect(Fill.Rect, FSurface.Bounds()), Fill.Color);
        }
        for (const TBoxText& Text : Scene.Texts) {
            FFont->Draw(FSurface, Text.Text, Text.X, Text.Baseline, Text.Color);
        }
        return FSurface;
    }

    bool OnButton(int X, int Y) const {
        // The right and bottom edges lie outside: a button from 100 to 180 is hit at 100 to 179.
        const TRect& Button = FLayout.Button;
        return X >= Button.Left && X < Button.Right && Y >= Button.Top && Y < Button.Bottom;
    }

private:
    // The order of these fields matters, as members are initialised in it: the layout measures
    // with the font, the pixels are sized from the layout, and the surface points at the pixels.
    std::unique_ptr<TTextRenderer> FFont;
    TMessageBoxLayout FLayout;
    std::vector<std::uint32_t> FPixels;
    TPixelSurface FSurface;
};

// The box as a dialog window of the window system, and its modal loop.
class TMessageDialog {
public:
    TMessageDialog(TWindowSystem& System, TNativeWindow* Owner, std::string_view Text,
                   std::string_view Caption, const TDialogLook& Look)
        : FSystem(System), FPainter(Text, Caption, Look.Scale, !Look.Framed) {
        TWindowSettings Settings;
        Settings.Title = ValidUtf8(Caption);
        Settings.BorderStyle = bsSingle;
        Settings.Kind = wkDialog;
        Settings.Owner = Owner;
        // The window takes its size from the layout, so FPainter has to be built before it.
        Settings.Restored = {0, 0, FPainter.Layout().Width, FPainter.Layout().Height};
        FWindow = System.CreateWindow(Settings);
    }

    TMessageBoxResult Run(std::vector<TWindowEvent>& Held) {
        FWindow->Show();
        Paint();
        std::vector<TWindowEvent> Batch(BatchSize);
        while (!FDone) {
            const std::size_t Count = FSystem.Take(Batch);
            for (std::size_t I = 0; I < Count; ++I) {
                if (FDone) {
                    // Events of the same batch that come after the closing one are not the box's
                    // any more, so they are kept for the caller in their order.
                    Held.push_back(Batch[I]);
                } else {
                    Handle(Batch[I], Held);
                }
            }
            // A full batch may mean that more events are queued, so the loop takes again at once
            // and waits only after a short one.
            if (!FDone && Count < Batch.size()) {
                FSystem.Wait();
            }
        }
        return FResult;
    }

private:
    void Handle(const TWindowEvent& Event, std::vector<TWindowEvent>& Held) {
        if (Event.IsInput()) {
            FLastInput = Event.Time;
        }
        const bool Mine = Event.Window == FWindow->Id();
        const bool OnButton = Mine && FPainter.OnButton(Event.X, Event.Y);
        // Remembered before the event changes FInput. Cases that break reach the comparison at the
        // end, which repaints only if the button's look changed; cases that return skip it.
        const bool LookedPressed = FInput.ButtonLooksPressed();
        switch (Event.Kind) {
        case TWindowEventKind::KeyDown:
            // The keyboard is the box's while it is up, whichever window has it.
            if (TMessageBoxInput::KeyCloses(Event.Key, Event.Shift, Event.Repeat)) {
                Close(IDOK, Event.Time);
            }
            return;
        case TWindowEventKind::MouseDown:
            if (Mine && Event.Button == mbLeft) {
                FInput.PointerPressed(OnButton);
            }
            break;
        case TWindowEventKind::MouseMove:
            if (Mine) {
                FInput.PointerMoved(OnButton);
            }
            break;
        case TWindowEventKind::MouseUp:
            // PointerReleased also clears the held state, so a release off the button still has to
            // reach it, and the button may need a repaint afterwards.
            if (Mine && Event.Button == mbLeft && FInput.PointerReleased(OnButton)) {
                Close(IDOK, Event.Time);
                return;
            }
            break;
        case TWindowEventKind::Activated:
        case TWindowEventKind::Deactivated:
            if (Mine) {
                // Focus changes the ring around the button, hence the repaint.
                FFocused = Event.Kind == TWindowEventKind::Activated;
                Paint();
            }
            return;
        case TWindowEventKind::Close:
            // The close command (Alt+F4) closes the box, whether the window manager sends it to
            // the box or, where the box is part of it, to its owner; never the program.
            Close(IDOK, Event.Time != 0 ? Event.Time : FLastInput);
            return;
        case TWindowEventKind::Quit:
            // The quit ends the box with result 0 and is also passed on, so the caller can still
            // act on it.
            Held.push_back(Event);
            Close(0, FLastInput);
            return;
        case TWindowEventKind::Shown:
            if (!Mine) {
                Held.push_back(Event);
            }
            return;
        case TWindowEventKind::KeyUp:
            return;
        }
        if (FInput.ButtonLooksPressed() != LookedPressed) {
            Paint();
        }
    }

    void Paint() {
        FWindow->PaintDevice().DrawImage(FPainter.Paint(FInput.ButtonLooksPressed(), FFocused), 0,
                                         0);
        FWindow->Present();
    }

    // Sets the result once: as soon as FDone is true, Run hands no more events to Handle.
    void Close(int Result, TEventTime At) {
        FDone = true;
        FResult = {true, Result, At};
    }

    TWindowSystem& FSystem;
    TMessageBoxPainter FPainter;
    std::unique_ptr<TNativeWindow> FWindow;
    TMessageBoxInput FInput;
    bool FFocused = false;
    bool FDone = false;
    // Time of the latest input event for whichever window. It serves as the closing time for a
    // quit and for a close event whose own time is 0.
    TEventTime FLastInput = 0;
    TMessageBoxResult FResult;
};

} // namespace

TMessageBoxResult ShowMessageBox(TWindowSystem& System, TNativeWindow* Owner, std::string_view Text,
                                 std::string_view Caption, std::vector<TWindowEvent>& Held) {
    std::unique_ptr<TMessageDialog> Dialog;
    // Only the construction is guarded. An exception thrown while the box runs goes to the caller,
    // not to stderr.
    try {
        Dialog = std::make_unique<TMessageDialog>(System, Owner, Text, Caption,
                                                  System.DialogLook(Owner));
    } catch (const EPlatformError&) {
        return WriteMessageToStderr(Text, Caption);
    }
    return Dialog->Run(Held);
}

TMessageBoxResult WriteMessageToStderr(std::string_view Text, std::string_view Caption) {
    // The views need not end in a null character, so their lengths are passed as precisions.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(Caption.size()), Caption.data(),
                 static_cast<int>(Text.size()), Text.data());
    return {};
}

TMessageBoxPicture PaintMessageBoxPicture(std::string_view Text, std::string_view Caption,
                                          double Scale, bool OwnTitleBar) {
    TMessageBoxPainter Painter(Text, Caption, Scale, OwnTitleBar);
    // Fills the painter's pixels, which are then copied into the result because the painter ends
    // with this function.
    Painter.Paint(false, true);
    return {Painter.Layout().Width, Painter.Layout().Height, Painter.Pixels()};
}
