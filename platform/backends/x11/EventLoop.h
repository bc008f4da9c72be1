#pragma once

#include <X11/Xlib.h>

#include <span>

#include "platform/backends/x11/Connection.h"
#include "platform/backends/x11/Keyboard.h"
#include "platform/backends/x11/Outputs.h"
#include "platform/backends/x11/Pointer.h"
#include "platform/backends/x11/Window.h"
#include "platform/input/WindowEvent.h"
#include "platform/process/QuitSignals.h"

// The backend's event loop, shaped like any direct X client's: it sleeps in poll(2) on the
// connection, the quit signals and, only while a map request is unanswered, a timeout; it reads
// what the server sent and turns each event that matters into the layer's own. What the server
// reports about a window itself (its mapping, size, repaints, the keyboard offered to it) goes
// to that window, and a change of the screen's monitors (RandR) to every window.
class TX11EventLoop {
public:
    TX11EventLoop(const TX11Connection& Connection, const TX11Outputs& Outputs,
                  const TX11Windows& Windows);

    std::size_t Take(std::span<TWindowEvent> Batch);
    void Wait();

private:
    // Whether Event means something to the layer; if it does, Out says what.
    bool Translate(XEvent& Event, TWindowEvent& Out);
    TWindowEvent TranslateKey(const XKeyEvent& Key);
    bool TranslateClientMessage(const XClientMessageEvent& Event, TWindowEvent& Out);
    bool TranslateFocus(const XFocusChangeEvent& Event, TWindowEvent& Out);
    void AskAgainForDueMaps();

    const TX11Connection& FConnection;
    const TX11Outputs& FOutputs;
    const TX11Windows& FWindows;
    TX11Keyboard FKeyboard;
    TX11Pointer FPointer;
    TQuitSignals FQuitSignals;
    bool FMonitorsChanged = false;
};
