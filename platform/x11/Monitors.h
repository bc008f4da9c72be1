#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/Graphics.h"

// The monitor the pointer is on, where the user is looking, in root-window coordinates: from
// RandR 1.5's monitors, else Xinerama's screens, else the whole screen.
TRect MonitorUnderPointer(Display* Connection);
// The monitor that holds the point (X, Y) of the root window, or else the first one.
TRect MonitorAt(Display* Connection, int X, int Y);

// Where the server's events about its monitors begin (RandR's event base).
struct TMonitorEvents {
    int Base = 0;
};
// Asks the server to report changes of its screen and monitors; nothing where it has no RandR.
std::optional<TMonitorEvents> SelectMonitorChanges(Display* Connection);
// Whether Event reports such a change; if so, Xlib's own idea of the screen's size is brought up
// to date, which it is only when told.
bool TakeMonitorChange(const TMonitorEvents& Events, XEvent& Event);
