#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>

#include "platform/backends/x11/Keyboard.h"
#include "platform/backends/x11/Window.h"
#include "platform/input/DoubleClicks.h"
#include "platform/input/WindowEvent.h"

// What the server's pointer events mean to the layer: motions, crossings, and presses and
// releases of the buttons, as the layer's mouse events in the window's logical pixels.
class TX11Pointer {
public:
    // The keyboard tells which modifier keys an event's state holds; Windows are where the
    // events happen.
    TX11Pointer(const TX11Keyboard& Keyboard, const TX11Windows& Windows);

    // Whether Event (a MotionNotify, EnterNotify, ButtonPress or ButtonRelease) means something
    // to the layer; if it does, Out says what.
    bool Translate(const XEvent& Event, TWindowEvent& Out);
    // The window Moved was moved or resized: whether the pointer's entering it, which waited for
    // its place, is a movement now; if it is, Out says where.
    bool WindowMoved(Window Moved, TWindowEvent& Out);
    // Until when an entering waits for its window's place, if one does.
    std::optional<std::chrono::steady_clock::time_point> EnterDueAt() const;
    // Whether an entering waited long enough: it is a movement to where the window is now.
    bool TakeOverdueEnter(TWindowEvent& Out);

private:
    // The pointer came to lie over a window that a window manager had not yet put in its place:
    // where on the root window, and when.
    struct TEnter {
        Window Target;
        Time At;
        unsigned State;
        int RootX;
        int RootY;
        std::chrono::steady_clock::time_point GiveUpAt;
    };

    // A movement to (X, Y) in Target's device pixels, at At, with the server's State.
    TWindowEvent Movement(Window Target, Time At, unsigned State, int X, int Y) const;
    bool Entered(const XCrossingEvent& Event, TWindowEvent& Out);
    // The waiting entering as a movement, where its window is now; false where the window is gone.
    bool EnterAsMovement(TWindowEvent& Out);
    bool TranslateButton(const XButtonEvent& Event, TWindowEvent& Out);

    const TX11Keyboard& FKeyboard;
    const TX11Windows& FWindows;
    // X reports single presses only, so the double ones are told apart here.
    TDoubleClicks FDoubleClicks;
    std::optional<TEnter> FEnter;
};
