#pragma once

// The X11 backend. It is written on Xlib rather than XCB: the floor client the program is
// measured against is an Xlib client too, and one library keeps one connection and one event
// queue. Of the program's code, only this folder includes X11 headers.

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "platform/graphics/Graphics.h"

// The atoms the backend speaks, interned in one round trip.
struct TAtoms {
    Atom WM_PROTOCOLS;
    Atom WM_DELETE_WINDOW;
    Atom UTF8_STRING;
    Atom _NET_WM_NAME;
    Atom _NET_WM_ICON_NAME;
    Atom _NET_WM_PID;
    Atom _NET_WM_PING;
    Atom _NET_WM_STATE;
    Atom _NET_WM_STATE_FULLSCREEN;
    Atom _NET_WM_STATE_MAXIMIZED_VERT;
    Atom _NET_WM_STATE_MAXIMIZED_HORZ;
    Atom _NET_WM_BYPASS_COMPOSITOR;
    Atom _NET_WM_ICON;
    Atom _MOTIF_WM_HINTS;
    // The atoms from here on are only a dialog's.
    Atom WM_TAKE_FOCUS;
    Atom _NET_WM_WINDOW_TYPE;
    Atom _NET_WM_WINDOW_TYPE_DIALOG;
    Atom _NET_WM_STATE_MODAL;
    Atom _NET_WM_USER_TIME;
    Atom _NET_ACTIVE_WINDOW;
    Atom _NET_SUPPORTING_WM_CHECK;
};

// One connection to an X server, with the handlers that decide what its errors do.
class TX11Connection {
public:
    // Throws EPlatformError naming the display where there is no server to talk to.
    explicit TX11Connection(const std::string& DisplayName);
    ~TX11Connection();
    TX11Connection(const TX11Connection&) = delete;
    TX11Connection& operator=(const TX11Connection&) = delete;

    Display* Handle() const { return FDisplay; }
    Window Root() const { return DefaultRootWindow(FDisplay); }
    const TAtoms& Atoms() const { return FAtoms; }
    // The pixel value of Color on the default visual.
    unsigned long PixelOf(TColor Color) const;
    // Returns Xft.dpi from the server's resources, as the desktop set it; 96 where they say
    // nothing.
    int Dpi() const;
    // The device pixels to a logical pixel, one of 96 dpi, at that resolution.
    double Scale() const;
    // Whether an EWMH window manager runs, which it says on the root window and on a window of
    // its own.
    bool WindowManagerRuns() const;

private:
    Display* FDisplay = nullptr;
    TAtoms FAtoms{};
};

// The first item of Property on Holder where it is set with Type and 32-bit items, which Xlib
// hands over as longs (a window, a state); none where it is not so set.
std::optional<long> FirstItemOf(Display* Connection, Window Holder, Atom Property, Atom Type);
