#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/DoubleClicks.h"
#include "platform/QuitSignals.h"
#include "platform/WindowEvent.h"
#include "platform/x11/Connection.h"
#include "platform/x11/DialogWindow.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/MainWindow.h"
#include "platform/x11/Monitors.h"

// The backend's event loop, shaped like any direct X client's: it sleeps in poll(2) on the
// connection, the quit signals and, only while a map request is unanswered, a timeout; it reads
// what the server sent and turns each event that matters into the layer's own. A change of the
// screen's monitors (RandR) it hands to the windows; a dialog's own business (its repaints, the
// keyboard's coming and going) is settled here too.
class TX11EventLoop {
public:
    TX11EventLoop(const TX11Connection& Connection, const TX11Windows& Windows,
                  const TX11Dialogs& Dialogs);

    std::size_t Take(std::span<TWindowEvent> Batch);
    void Wait();

private:
    // Whether Event means something to the layer; if so, Out says what.
    bool Translate(XEvent& Event, TWindowEvent& Out);
    // A motion or a crossing: where the pointer is now.
    template <class PointerEvent> TWindowEvent PointerMovedTo(const PointerEvent& Event) const;
    bool TranslateButton(const XButtonEvent& Event, TWindowEvent& Out);
    bool TranslateClientMessage(const XClientMessageEvent& Event, TWindowEvent& Out);
    TX11Window* Find(Window Handle) const;
    TX11DialogWindow* FindDialog(Window Handle) const;
    bool TranslateFocus(const XFocusChangeEvent& Event, TWindowEvent& Out);
    // A position in the window Handle as the server reports it, in the window's logical pixels.
    std::pair<int, int> Logical(Window Handle, int X, int Y) const;
    void AskAgainForDueMaps();

    const TX11Connection& FConnection;
    const TX11Windows& FWindows;
    const TX11Dialogs& FDialogs;
    TX11Keyboard FKeyboard;
    TQuitSignals FQuitSignals;
    std::optional<TMonitorEvents> FMonitorEvents;
    bool FMonitorsChanged = false;
    // X reports single presses only.
    TDoubleClicks FDoubleClicks;
};
