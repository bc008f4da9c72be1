#include "platform/x11/WindowProperties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Resources.h"

namespace {

// Every desktop matches the window to its desktop entry (StartupWMClass) and icon by this,
// however the program is installed or renamed.
constexpr char ClassName[] = "pimzel";

void SetCardinals(const TX11Connection& Connection, Window Target, Atom Property,
                  std::span<const long> Values) {
    XChangeProperty(Connection.Handle(), Target, Property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Values.data()),
                    static_cast<int>(Values.size()));
}

void SetUtf8(const TX11Connection& Connection, Window Target, Atom Property,
             const std::string& Text) {
    XChangeProperty(Connection.Handle(), Target, Property, Connection.Atoms().UTF8_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(Text.data()),
                    static_cast<int>(Text.size()));
}

// The ICCCM's properties: WM_NAME and WM_ICON_NAME (in the encoding older window managers read),
// WM_CLASS, WM_CLIENT_MACHINE, WM_HINTS and WM_NORMAL_HINTS.
void SetIcccmProperties(const TX11Connection& Connection, Window Target,
                        const TWindowSettings& Settings, const TRect& Area) {
    XSizeHints Size{};
    // Placed by the program: the monitor it chose.
    Size.flags = USPosition | USSize;
    Size.x = Area.Left;
    Size.y = Area.Top;
    Size.width = Area.Width();
    Size.height = Area.Height();
    // A window without a sizing border keeps its size; a maximised or full-screen one is sized
    // by the window manager, to whatever its monitor becomes.
    if (Settings.BorderStyle != bsSizeable && Settings.WindowState == wsNormal) {
        Size.flags |= PMinSize | PMaxSize;
        Size.min_width = Size.max_width = Area.Width();
        Size.min_height = Size.max_height = Area.Height();
    }
    XWMHints Hints{};
    Hints.flags = InputHint | StateHint;
    Hints.input = True;
    Hints.initial_state = Settings.WindowState == wsMinimized ? IconicState : NormalState;
    std::array<char, sizeof ClassName> Name{};
    std::copy(std::begin(ClassName), std::end(ClassName), Name.begin());
    XClassHint Class{Name.data(), Name.data()};
    Xutf8SetWMProperties(Connection.Handle(), Target, Settings.Title.c_str(),
                         Settings.Title.c_str(), nullptr, 0, &Size, &Hints, &Class);
}

void SetNoDecorations(const TX11Connection& Connection, Window Target) {
    // The Motif hints every window manager reads: flags, functions, decorations, input mode,
    // status; bit 1 of the flags says the decorations (none) are given.
    constexpr long MotifDecorationsGiven = 1L << 1;
    const std::array<long, 5> Hints{MotifDecorationsGiven, 0, 0, 0, 0};
    XChangeProperty(Connection.Handle(), Target, Connection.Atoms()._MOTIF_WM_HINTS,
                    Connection.Atoms()._MOTIF_WM_HINTS, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Hints.data()),
                    static_cast<int>(Hints.size()));
}

void SetInitialState(const TX11Connection& Connection, Window Target,
                     const TWindowSettings& Settings, bool FullScreen) {
    const TAtoms& Atoms = Connection.Atoms();
    std::vector<Atom> States;
    if (FullScreen) {
        States.push_back(Atoms._NET_WM_STATE_FULLSCREEN);
    } else if (Settings.WindowState == wsMaximized) {
        States = {Atoms._NET_WM_STATE_MAXIMIZED_VERT, Atoms._NET_WM_STATE_MAXIMIZED_HORZ};
    }
    if (!States.empty()) {
        XChangeProperty(Connection.Handle(), Target, Atoms._NET_WM_STATE, XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(States.data()),
                        static_cast<int>(States.size()));
    }
}

// _NET_WM_ICON: width, height, then the pixels as ARGB, one per CARDINAL (a long to Xlib).
void SetIcon(const TX11Connection& Connection, Window Target, const std::string& Resource) {
    const std::optional<TResourceData> File =
        Resource.empty() ? std::nullopt : FindResource(Resource);
    const std::optional<TImage> Icon = File ? ReadBitmap(*File) : std::nullopt;
    if (!Icon) {
        return;
    }
    std::vector<long> Values{Icon->Width, Icon->Height};
    Values.reserve(Values.size() + Icon->Pixels.size());
    for (const TColor Pixel : Icon->Pixels) {
        Values.push_back(static_cast<long>(0xFF000000UL | std::uint32_t{Pixel.R} << 16 |
                                           std::uint32_t{Pixel.G} << 8 | Pixel.B));
    }
    SetCardinals(Connection, Target, Connection.Atoms()._NET_WM_ICON, Values);
}

} // namespace

void SetWindowProperties(const TX11Connection& Connection, Window Target,
                         const TWindowSettings& Settings, const TRect& Area, bool FullScreen) {
    const TAtoms& Atoms = Connection.Atoms();
    SetIcccmProperties(Connection, Target, Settings, Area);
    SetUtf8(Connection, Target, Atoms._NET_WM_NAME, Settings.Title);
    SetUtf8(Connection, Target, Atoms._NET_WM_ICON_NAME, Settings.Title);
    const std::array<long, 1> Pid{getpid()};
    SetCardinals(Connection, Target, Atoms._NET_WM_PID, Pid);
    std::array<Atom, 2> Protocols{Atoms.WM_DELETE_WINDOW, Atoms._NET_WM_PING};
    XSetWMProtocols(Connection.Handle(), Target, Protocols.data(),
                    static_cast<int>(Protocols.size()));
    if (Settings.BorderStyle == bsNone) {
        SetNoDecorations(Connection, Target);
    }
    SetInitialState(Connection, Target, Settings, FullScreen);
    if (FullScreen) {
        // Nothing to blend over a window that covers the monitor: a compositor may step aside.
        const std::array<long, 1> Bypass{1};
        SetCardinals(Connection, Target, Atoms._NET_WM_BYPASS_COMPOSITOR, Bypass);
    }
    SetIcon(Connection, Target, Settings.IconResource);
}
