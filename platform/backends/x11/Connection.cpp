/*
 * Opens the connection to the X server, interns the backend's atoms and answers questions about
 * the server: a colour's pixel value, the desktop's resolution, whether a window manager runs.
 * Properties are read through FirstItemOf, which gives nothing when a read fails. That works for
 * windows that have gone only because the constructor installs an error handler that lets the
 * program carry on.
 */
#include "platform/backends/x11/Connection.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/core/PlatformError.h"

namespace {

// Requests about windows that have just gone (a window manager's frame, say) fail harmlessly;
// no error the server reports is a reason to stop drawing.
int IgnoreError(Display*, XErrorEvent*) {
    return 0;
}

// Xlib calls this when the connection breaks and ends the process once it returns; nothing on
// the connection can be used any more, so nothing is cleaned up on it.
int ConnectionLost(Display* Connection) {
    std::fprintf(stderr, "pimzel: lost the connection to the X server on %s\n",
                 DisplayString(Connection));
    // _Exit runs no destructors and no exit handlers, which might otherwise use the dead
    // connection.
    std::_Exit(EXIT_FAILURE);
}

// Fits an 8-bit channel into the bits of Mask by dropping low bits or adding zero ones. With mask
// 0xF800 the shift is 11 and the width 5, so 200 becomes 25 and the result is 0xC800; with a
// 10-bit mask 255 becomes 1020 before the shift.
unsigned long Scaled(std::uint8_t Channel, unsigned long Mask) {
    // An empty mask has no lowest bit: the count of trailing zeros would be the type's full width,
    // and shifting by that is undefined.
    if (Mask == 0) {
        return 0;
    }
    const int Shift = std::countr_zero(Mask);
    const int Bits = std::popcount(Mask);
    const unsigned long Value = Bits >= 8 ? Channel << (Bits - 8) : Channel >> (8 - Bits);
    return (Value << Shift) & Mask;
}

std::optional<Window> WindowProperty(Display* Connection, Window Holder, Atom Property) {
    const std::optional<long> Item = FirstItemOf(Connection, Holder, Property, XA_WINDOW);
    return Item ? std::optional<Window>(static_cast<Window>(*Item)) : std::nullopt;
}

} // namespace

TX11Connection::TX11Connection(const std::string& DisplayName) {
    FDisplay = XOpenDisplay(DisplayName.c_str());
    if (FDisplay == nullptr) {
        throw EPlatformError("cannot open the display (DISPLAY=" + DisplayName +
                             ": no X server accepted the connection)");
    }
    // Xlib keeps these handlers for the whole process, not for each connection.
    XSetErrorHandler(IgnoreError);
    XSetIOErrorHandler(ConnectionLost);
    // The names must stand in the order of the fields of TAtoms, since the atoms are copied over
    // it as one block. A new atom goes at the same place in both lists.
    std::array Names{"WM_PROTOCOLS",
                     "WM_DELETE_WINDOW",
                     "UTF8_STRING",
                     "_NET_WM_NAME",
                     "_NET_WM_ICON_NAME",
                     "_NET_WM_PID",
                     "_NET_WM_PING",
                     "_NET_WM_STATE",
                     "_NET_WM_STATE_FULLSCREEN",
                     "_NET_WM_STATE_MAXIMIZED_VERT",
                     "_NET_WM_STATE_MAXIMIZED_HORZ",
                     "_NET_WM_BYPASS_COMPOSITOR",
                     "_NET_WM_ICON",
                     "_MOTIF_WM_HINTS",
                     "WM_TAKE_FOCUS",
                     "_NET_WM_WINDOW_TYPE",
                     "_NET_WM_WINDOW_TYPE_DIALOG",
                     "_NET_WM_STATE_MODAL",
                     "_NET_WM_USER_TIME",
                     "_NET_ACTIVE_WINDOW",
                     "_NET_SUPPORTING_WM_CHECK"};
    // This catches a name or field without its partner, but not two that are swapped.
    static_assert(sizeof(TAtoms) == Names.size() * sizeof(Atom));
    std::array<Atom, Names.size()> Interned{};
    // False makes the server create the atoms it does not know yet, so none comes back as None for
    // that reason. The cast is there because Xlib's parameter lacks const.
    XInternAtoms(FDisplay, const_cast<char**>(Names.data()), static_cast<int>(Names.size()), False,
                 Interned.data());
    std::memcpy(&FAtoms, Interned.data(), sizeof FAtoms);
}

TX11Connection::~TX11Connection() {
    XCloseDisplay(FDisplay);
}

unsigned long TX11Connection::PixelOf(TColor Color) const {
    const Visual* Default = DefaultVisual(FDisplay, DefaultScreen(FDisplay));
    // On these visuals the pixel is worked out from the masks, with no request to the server.
    if (Default->c_class == TrueColor || Default->c_class == DirectColor) {
        return Scaled(Color.R, Default->red_mask) | Scaled(Color.G, Default->green_mask) |
               Scaled(Color.B, Default->blue_mask);
    }
    XColor Wanted{};
    // X channels have 16 bits; 257 maps the full range exactly, as 255 * 257 = 65535.
    Wanted.red = static_cast<unsigned short>(Color.R * 257);
    Wanted.green = static_cast<unsigned short>(Color.G * 257);
    Wanted.blue = static_cast<unsigned short>(Color.B * 257);
    if (XAllocColor(FDisplay, DefaultColormap(FDisplay, DefaultScreen(FDisplay)), &Wanted) == 0) {
        // When the colour map gives no cell, the colour falls to white or black at about half of
        // the largest sum, 765: a grey of 128 sums to 384 and turns white, one of 127 sums to 381
        // and turns black.
        return Color.R + Color.G + Color.B >= 384 ? WhitePixel(FDisplay, DefaultScreen(FDisplay))
                                                  : BlackPixel(FDisplay, DefaultScreen(FDisplay));
    }
    return Wanted.pixel;
}

int TX11Connection::Dpi() const {
    constexpr int Default = 96;
    // Xlib read this string when the connection opened and owns it: it must not be freed, and a
    // later change on the desktop does not show in it.
    const char* Resources = XResourceManagerString(FDisplay);
    if (Resources == nullptr) {
        return Default;
    }
    XrmInitialize();
    const XrmDatabase Database = XrmGetStringDatabase(Resources);
    char* Type = nullptr;
    XrmValue Value{};
    int Dpi = Default;
    if (XrmGetResource(Database, "Xft.dpi", "Xft.Dpi", &Type, &Value) == True &&
        Value.addr != nullptr) {
        // atoi stops at the first character that is not a digit, so "120.5" gives 120, and text
        // without a number gives 0, which falls back to 96. The value lies in the database's
        // memory and must be read before that is destroyed.
        const int Read = std::atoi(Value.addr);
        Dpi = Read > 0 && Read < 1000 ? Read : Default;
    }
    XrmDestroyDatabase(Database);
    return Dpi;
}

double TX11Connection::Scale() const {
    constexpr double LogicalDpi = 96;
    // The division is in floating point, so 144 dpi gives 1.5.
    return Dpi() / LogicalDpi;
}

bool TX11Connection::WindowManagerRuns() const {
    const std::optional<Window> Check =
        WindowProperty(FDisplay, Root(), FAtoms._NET_SUPPORTING_WM_CHECK);
    // A window manager that ended badly can leave the root's property behind. The window it names
    // must therefore still exist and name itself; if it is gone, the second read gives none and
    // the comparison fails.
    return Check && WindowProperty(FDisplay, *Check, FAtoms._NET_SUPPORTING_WM_CHECK) == Check;
}

std::optional<long> FirstItemOf(Display* Connection, Window Holder, Atom Property, Atom Type) {
    Atom Found = None;
    int Format = 0;
    unsigned long Count = 0;
    unsigned long After = 0;
    unsigned char* Data = nullptr;
    std::optional<long> Item;
    // The length of 1 asks for a single 32-bit unit, so a longer property still gives its first
    // item. A property of another type comes back with its own type and no items, which the checks
    // below turn into none.
    if (XGetWindowProperty(Connection, Holder, Property, 0, 1, False, Type, &Found, &Format,
                           &Count, &After, &Data) == Success &&
        Data != nullptr && Found == Type && Format == 32 && Count == 1) {
        Item = *reinterpret_cast<const long*>(Data);
    }
    // Xlib may allocate a buffer even when the property does not match, so it is freed whether or
    // not an item was read.
    if (Data != nullptr) {
        XFree(Data);
    }
    return Item;
}
