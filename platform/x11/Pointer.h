#pragma once

#include <X11/Xlib.h>

#include "platform/DoubleClicks.h"
#include "platform/WindowEvent.h"
#include "platform/x11/Keyboard.h"
#include "platform/x11/Window.h"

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

private:
    template <class PointerEvent> TWindowEvent MovedTo(const PointerEvent& Event) const;
    bool TranslateButton(const XButtonEvent& Event, TWindowEvent& Out);

    const TX11Keyboard& FKeyboard;
    const TX11Windows& FWindows;
    // X reports single presses only, so the double ones are told apart here.
    TDoubleClicks FDoubleClicks;
};
