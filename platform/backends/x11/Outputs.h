#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/graphics/Graphics.h"

// The screen's monitors, in root-window coordinates: RandR 1.5's monitors, else Xinerama's
// screens, else the whole screen. The screen may grow, shrink or gain monitors while the program
// runs, so the server is asked to report each change.
class TX11Outputs {
public:
    // Asks the server to report changes of its screen and monitors; it reports none where it has
    // no RandR.
    explicit TX11Outputs(Display* Connection);

    // The monitor the pointer is on, where the user is looking.
    TRect UnderPointer() const;
    // The monitor that holds the point (X, Y) of the root window, or else the first one.
    TRect At(int X, int Y) const;
    // Whether Event reports such a change. If it does, Xlib's own idea of the screen's size is
    // brought up to date, which Xlib does only when it is told.
    bool TakeChange(XEvent& Event) const;

private:
    Display* FConnection;
    // Where the server's events about its monitors begin (RandR's event base); none without
    // RandR.
    std::optional<int> FEventBase;
};
