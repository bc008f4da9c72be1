#pragma once

#include <X11/Xlib.h>

#include <span>
#include <utility>
#include <vector>

#include "platform/DoubleClicks.h"
#include "platform/QuitSignals.h"
#include "platform/WindowEvent.h"
#include "platform/x11/Connection.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/MainWindow.h"

// The backend's event loop, shaped like any direct X client's: it sleeps in poll(2) on the
// connection, the quit signals and, only while a map request is unanswered, a timeout; it reads
// what the server sent and turns each event that matters into the layer's own.
class TX11EventLoop {
public:
    TX11EventLoop(const TX11Connection& Connection, const TX11Windows& Windows);

    std::size_t Take(std::span<TWindowEvent> Batch);
    void Wait();

    // Readable when a quit signal came; a modal box's loop ends on it too.
    int QuitFd() const { return FQuitSignals.Fd(); }
    // An event a modal box's loop read for another window. What it tells of the windows and the
    // keyboard is kept; input is dropped, the box being modal; a request to close or quit is
    // held for Take.
    void HandleWhileModal(XEvent& Event);

private:
    // Whether Event means something to the layer; if so, Out says what.
    bool Translate(XEvent& Event, TWindowEvent& Out);
    // A motion or a crossing: where the pointer is now.
    template <class PointerEvent> TWindowEvent PointerMovedTo(const PointerEvent& Event) const;
    bool TranslateButton(const XButtonEvent& Event, TWindowEvent& Out);
    bool TranslateClientMessage(const XClientMessageEvent& Event, TWindowEvent& Out);
    TX11Window* Find(Window Handle) const;
    // A position in the window Handle as the server reports it, in the window's logical pixels.
    std::pair<int, int> Logical(Window Handle, int X, int Y) const;
    void AskAgainForDueMaps();

    const TX11Connection& FConnection;
    const TX11Windows& FWindows;
    TX11Keyboard FKeyboard;
    TQuitSignals FQuitSignals;
    std::vector<TWindowEvent> FHeld;
    // X reports single presses only.
    TDoubleClicks FDoubleClicks;
};
