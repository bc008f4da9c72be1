#pragma once

#include <X11/Xlib.h>

#include "platform/backends/x11/Connection.h"
#include "platform/windowing/WindowSystem.h"

// What a form's window tells the window manager and the desktop about itself, set before it is
// mapped: names, class, process, protocols, decorations, initial state, compositing and icon.
// Area is where it goes, in root coordinates; FullScreen says it covers its monitor.
void SetWindowProperties(const TX11Connection& Connection, Window Target,
                         const TWindowSettings& Settings, const TRect& Area, bool FullScreen);
// The same for a dialog of a fixed size: a dialog over Owner (None for none), modal, titled.
void SetDialogProperties(const TX11Connection& Connection, Window Target,
                         const TWindowSettings& Settings, Window Owner, int Width, int Height);
