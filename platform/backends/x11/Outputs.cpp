/*
 * Answers which monitor holds a point by asking the server afresh on each call, so no list can go
 * stale here. The two lookups turn their library's records into rectangles and share Under for the
 * choice. The only state kept is RandR's event base, which the constructor sets and TakeChange
 * uses to recognise the server's reports.
 */
#include "platform/backends/x11/Outputs.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <optional>

namespace {

// Right and bottom edges are outside, so neighbours share no point: with monitors at 0 to 1920 and
// 1920 to 3840, X = 1920 is on the second only.
bool Contains(const TRect& Area, int X, int Y) {
    return X >= Area.Left && X < Area.Right && Y >= Area.Top && Y < Area.Bottom;
}

// Where monitors overlap, the earliest in the list wins. A point on none gets the first monitor,
// so the result is empty only when Count is 0.
template <class Monitor, class Bounds>
std::optional<TRect> Under(const Monitor* Monitors, int Count, int X, int Y, Bounds Of) {
    std::optional<TRect> First;
    for (int I = 0; I < Count; ++I) {
        const TRect Area = Of(Monitors[I]);
        if (Contains(Area, X, Y)) {
            return Area;
        }
        if (!First) {
            First = Area;
        }
    }
    return First;
}

std::optional<TRect> RandrMonitorAt(Display* Server, int X, int Y) {
    int EventBase = 0;
    int ErrorBase = 0;
    int Major = 0;
    int Minor = 0;
    // The version is packed as 100 times major plus minor: 1.4 gives 104 and is refused, 1.5 gives
    // 105 and has the monitor request used below.
    if (!XRRQueryExtension(Server, &EventBase, &ErrorBase) ||
        !XRRQueryVersion(Server, &Major, &Minor) || Major * 100 + Minor < 105) {
        return std::nullopt;
    }
    int Count = 0;
    XRRMonitorInfo* Monitors = XRRGetMonitors(Server, DefaultRootWindow(Server), True, &Count);
    if (Monitors == nullptr) {
        return std::nullopt;
    }
    const std::optional<TRect> Found =
        Under(Monitors, Count, X, Y, [](const XRRMonitorInfo& Monitor) {
            return TRect{Monitor.x, Monitor.y, Monitor.x + Monitor.width,
                         Monitor.y + Monitor.height};
        });
    XRRFreeMonitors(Monitors);
    return Found;
}

std::optional<TRect> XineramaScreenAt(Display* Server, int X, int Y) {
    int EventBase = 0;
    int ErrorBase = 0;
    // The extension can be present but switched off, so both are asked.
    if (!XineramaQueryExtension(Server, &EventBase, &ErrorBase) || !XineramaIsActive(Server)) {
        return std::nullopt;
    }
    int Count = 0;
    XineramaScreenInfo* Screens = XineramaQueryScreens(Server, &Count);
    if (Screens == nullptr) {
        return std::nullopt;
    }
    const std::optional<TRect> Found =
        Under(Screens, Count, X, Y, [](const XineramaScreenInfo& Each) {
            return TRect{Each.x_org, Each.y_org, Each.x_org + Each.width, Each.y_org + Each.height};
        });
    XFree(Screens);
    return Found;
}

} // namespace

TX11Outputs::TX11Outputs(Display* Server) : FConnection(Server) {
    int EventBase = 0;
    int ErrorBase = 0;
    int Major = 0;
    int Minor = 0;
    if (!XRRQueryExtension(FConnection, &EventBase, &ErrorBase) ||
        !XRRQueryVersion(FConnection, &Major, &Minor)) {
        return;
    }
    // Before 1.2 there are no CRTCs to follow, only the screen's size.
    const bool HasCrtcs = Major * 100 + Minor >= 102;
    XRRSelectInput(FConnection, DefaultRootWindow(FConnection),
                   RRScreenChangeNotifyMask | (HasCrtcs ? RRCrtcChangeNotifyMask : 0));
    // Set last, so it stays empty after the early return above, and TakeChange then claims no
    // event.
    FEventBase = EventBase;
}

TRect TX11Outputs::UnderPointer() const {
    Window Root = 0;
    Window Child = 0;
    int X = 0;
    int Y = 0;
    int WindowX = 0;
    int WindowY = 0;
    unsigned Buttons = 0;
    XQueryPointer(FConnection, DefaultRootWindow(FConnection), &Root, &Child, &X, &Y, &WindowX,
                  &WindowY, &Buttons);
    return At(X, Y);
}

// Xinerama is asked only when RandR gives no monitor at all; a point that misses RandR's monitors
// already got the first of them.
TRect TX11Outputs::At(int X, int Y) const {
    if (const auto Monitor = RandrMonitorAt(FConnection, X, Y)) {
        return *Monitor;
    }
    if (const auto Xinerama = XineramaScreenAt(FConnection, X, Y)) {
        return *Xinerama;
    }
    const int Default = DefaultScreen(FConnection);
    return {0, 0, DisplayWidth(FConnection, Default), DisplayHeight(FConnection, Default)};
}

// RandR's events are numbered from its base: with a base of 89, the screen change is 89 and
// RRNotify, which carries the CRTC changes, is 90.
bool TX11Outputs::TakeChange(XEvent& Event) const {
    if (!FEventBase || (Event.type != *FEventBase + RRScreenChangeNotify &&
                        Event.type != *FEventBase + RRNotify)) {
        return false;
    }
    // Without this, DisplayWidth and DisplayHeight, the last resort in At, would keep giving the
    // old size.
    XRRUpdateConfiguration(&Event);
    return true;
}
