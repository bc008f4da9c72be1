#pragma once

#include <X11/Xlib.h>

#include "platform/Graphics.h"

// The monitor the pointer is on, where the user is looking, in root-window coordinates: from
// RandR 1.5's monitors, else Xinerama's screens, else the whole screen.
TRect MonitorUnderPointer(Display* Connection);
