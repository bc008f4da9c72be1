#include "platform/backends/x11/WindowProperties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/graphics/Bitmap.h"

namespace {

// Every desktop matches the window to its desktop entry (StartupWMClass) and icon by this,
// however the program is installed or renamed.
constexpr char ClassName[] = "pimzel";

// Bits of the Motif hints' flags: which of the fields after them are given.
constexpr long MotifFunctionsGiven = 1L << 0;
constexpr long MotifDecorationsGiven = 1L << 1;

void SetCardinals(const TX11Connection& Connection, Window Target, Atom Property,
                  std::span<const long> Values) {
    XChangeProperty(Connection.Handle(), Target, Property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Values.data()),
                    static_cast<int>(Values.size()));
}

void SetAtoms(const TX11Connection& Connection, Window Target, Atom Property,
              std::span<const Atom> Values) {
    XChangeProperty(Connection.Handle(), Target, Property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Values.data()),
                    static_cast<int>(Values.size()));
}

void SetUtf8(const TX11Connection& Connection, Window Target, Atom Property,
             const std::string& Text) {
    XChangeProperty(Connection.Handle(), Target, Property, Connection.Atoms().UTF8_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(Text.data()),
                    static_cast<int>(Text.size()));
}

// Sets the ICCCM's properties: WM_NAME and WM_ICON_NAME (in the encoding older window managers
// read), WM_CLASS, WM_CLIENT_MACHINE, WM_HINTS and WM_NORMAL_HINTS.
void SetIcccmProperties(const TX11Connection& Connection, Window Target, const std::string& Title,
                        XSizeHints& Size, XWMHints& Hints) {
    std::array<char, sizeof ClassName> Name{};
    std::copy(std::begin(ClassName), std::end(ClassName), Name.begin());
    XClassHint Class{Name.data(), Name.data()};
    Xutf8SetWMProperties(Connection.Handle(), Target, Title.c_str(), Title.c_str(), nullptr, 0,
                         &Size, &Hints, &Class);
}

void SetFormIcccmProperties(const TX11Connection& Connection, Window Target,
                            const TWindowSettings& Settings, const TRect& Area) {
    XSizeHints Size{};
    // The program places the window itself, on the monitor it chose.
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
    SetIcccmProperties(Connection, Target, Settings.Title, Size, Hints);
}

// The Motif hints, which every window manager reads: flags, functions, decorations, input mode
// and status.
void SetMotifHints(const TX11Connection& Connection, Window Target,
                   const std::array<long, 5>& Hints) {
    XChangeProperty(Connection.Handle(), Target, Connection.Atoms()._MOTIF_WM_HINTS,
                    Connection.Atoms()._MOTIF_WM_HINTS, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Hints.data()),
                    static_cast<int>(Hints.size()));
}

void SetNoDecorations(const TX11Connection& Connection, Window Target) {
    // Bit 1 of the flags says the decorations (here none) are given.
    SetMotifHints(Connection, Target, {MotifDecorationsGiven, 0, 0, 0, 0});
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
        SetAtoms(Connection, Target, Atoms._NET_WM_STATE, States);
    }
}

// _NET_WM_ICON holds the width, the height, then the pixels as ARGB, one per CARDINAL (a long to
// Xlib).
void SetIcon(const TX11Connection& Connection, Window Target, TResourceData File) {
    const std::optional<TImage> Icon = File.empty() ? std::nullopt : ReadBitmap(File);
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
    SetFormIcccmProperties(Connection, Target, Settings, Area);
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
        // A compositor has nothing to blend over a window that covers the monitor, so it may
        // step aside.
        const std::array<long, 1> Bypass{1};
        SetCardinals(Connection, Target, Atoms._NET_WM_BYPASS_COMPOSITOR, Bypass);
    }
    SetIcon(Connection, Target, Settings.Icon);
}

void SetDialogProperties(const TX11Connection& Connection, Window Target,
                         const TWindowSettings& Settings, Window Owner, int Width, int Height) {
    const TAtoms& Atoms = Connection.Atoms();
    XSizeHints Size{};
    Size.flags = PPosition | PMinSize | PMaxSize;
    Size.min_width = Size.max_width = Width;
    Size.min_height = Size.max_height = Height;
    XWMHints Hints{};
    Hints.flags = InputHint | StateHint;
    Hints.input = True;
    Hints.initial_state = NormalState;
    if (Owner != None) {
        Hints.flags |= WindowGroupHint;
        Hints.window_group = Owner;
    }
    SetIcccmProperties(Connection, Target, Settings.Title, Size, Hints);
    SetUtf8(Connection, Target, Atoms._NET_WM_NAME, Settings.Title);
    if (Owner != None) {
        XSetTransientForHint(Connection.Handle(), Target, Owner);
    }
    const std::array<Atom, 1> Type{Atoms._NET_WM_WINDOW_TYPE_DIALOG};
    SetAtoms(Connection, Target, Atoms._NET_WM_WINDOW_TYPE, Type);
    const std::array<Atom, 1> State{Atoms._NET_WM_STATE_MODAL};
    SetAtoms(Connection, Target, Atoms._NET_WM_STATE, State);
    const std::array<long, 1> Pid{getpid()};
    SetCardinals(Connection, Target, Atoms._NET_WM_PID, Pid);
    std::array<Atom, 3> Protocols{Atoms.WM_DELETE_WINDOW, Atoms.WM_TAKE_FOCUS, Atoms._NET_WM_PING};
    XSetWMProtocols(Connection.Handle(), Target, Protocols.data(),
                    static_cast<int>(Protocols.size()));
    // The window manager gives the dialog a title and a close button and no more: a dialog of
    // fixed size is neither maximised nor minimised.
    enum : long { MoveFunction = 4, CloseFunction = 32 };
    enum : long { BorderDecoration = 2, TitleDecoration = 8, MenuDecoration = 16 };
    SetMotifHints(Connection, Target,
                  {MotifFunctionsGiven | MotifDecorationsGiven, MoveFunction | CloseFunction,
                   BorderDecoration | TitleDecoration | MenuDecoration, 0, 0});
}
