#pragma once

// An X server of a test's own (Xvfb), optionally with a window manager: input injected through
// XTest and the screen read back. Session.h starts the program on it, or in a compositor nested
// in it.

// gtest (for the temporary folder) comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "tests/Process.h"
#include "tests/TempDir.h"

// The X11 window managers the tests run the program under.
enum class TWindowManager { Bare, Openbox, KwinX11, Mutter, Xfwm4, I3, Fluxbox, Icewm };

// A window manager as one row: how the harness starts it and what the suites may ask of it.
struct TWindowManagerRow {
    TWindowManager Kind;
    // Its program, and its name in test names and messages ("none" for Bare, which starts none).
    const char* Name;
    std::vector<std::string> Arguments = {};
    // Over the settings every window manager gets, which keep its files in the test's folder.
    std::map<std::string, std::string> Environment = {};
    // A session bus of its own, with the services it needs for its key bindings, which the bus
    // starts for it.
    bool WantsBus = false;
    std::vector<std::string> Services = {};
    // A configuration of the test's own, written to a file in its home and passed after "-c".
    const char* Config = nullptr;
    // It minimises a window on request (i3 minimises nothing).
    bool Minimises = true;
    // The screen shows each repaint of the box while it is up. Mutter, compositing, sometimes
    // never shows one under load: the box has taken the press on its button and drawn it
    // pressed, and the screen goes on showing it unpressed.
    bool ShowsBoxRepaints = true;
};

// Every window manager's row, Bare's first.
const std::vector<TWindowManagerRow>& WindowManagerRows();
const TWindowManagerRow& RowOf(TWindowManager Kind);

// The window manager's name, for test names and messages.
const char* NameOf(TWindowManager Kind);
void PrintTo(TWindowManager Kind, std::ostream* Out);

// An Xvfb server on a free display number, with a window manager of the test's own if asked.
class TXServer {
public:
    explicit TXServer(int Width = 1280, int Height = 800,
                      TWindowManager WindowManager = TWindowManager::Bare);
    ~TXServer();

    const std::string& Name() const { return FName; } // ":N"
    // What a client needs to draw on it, and nothing that would lead it to a Wayland compositor
    // of the desktop the tests run on.
    std::map<std::string, std::string> ClientEnvironment() const {
        return {{"DISPLAY", FName}, {"WAYLAND_DISPLAY", ""}};
    }
    Display* Connection() const { return FDisplay; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Gives the screen's one monitor a new mode through RandR, the screen taking its size, as
    // when a monitor is switched to another resolution. At most the size the server started with.
    void ResizeScreen(int Width, int Height);

    // XTest input, each synchronised with the server.
    void MoveTo(int X, int Y, bool Sync = true);
    // Sets the desktop's X resources (RESOURCE_MANAGER on the root), as a desktop's settings
    // do: "Xft.dpi:\t192\n", say.
    void SetResources(std::string_view Resources);
    // Moves the pointer through Positions as fast as the server takes them, synchronised once at
    // the end.
    void Flood(const std::vector<std::pair<int, int>>& Positions);
    // Moves the pointer through Positions at PerSecond motions a second, as a mouse would.
    void Trail(const std::vector<std::pair<int, int>>& Positions, int PerSecond);
    void Button(unsigned Button, bool Press);
    void Click(unsigned Button);
    void Key(const char* Name, const std::vector<const char*>& Modifiers = {});
    // A key pressed and held, or let go.
    void KeyState(const char* Name, bool Press);

    TColor PixelAt(int X, int Y);
    // The whole screen's pixels in one read.
    std::vector<TColor> Screen();

    // Where a window is on the screen, its border left out.
    TRect AreaOf(Window Handle);
    // Whether the screen shows exactly Width x Height Pixels (TPixelFormat's default layout) with
    // their top-left corner at (Left, Top).
    bool Shows(const std::vector<std::uint32_t>& Pixels, int Width, int Height, int Left, int Top);
    // The smallest rectangle that holds every pixel of Color within Area, if there is one.
    std::optional<TRect> FindColor(TColor Color, const TRect& Area);

    // The program's top-level window, found by its title.
    std::optional<Window> FindWindow(const std::string& Title);

private:
    // Starts Kind with a home folder and, where it wants one, a session bus of its own; throws
    // unless it owns the screen's window manager selection and manages windows in time.
    void StartWindowManager(TWindowManager Kind);

    int FWidth;
    int FHeight;
    std::optional<TChild> FServer;
    // The window manager and its bus end before the folder they work in.
    std::optional<TTempDir> FWindowManagerHome;
    std::optional<TChild> FBus;
    std::optional<TChild> FWindowManager;
    std::string FName;
    Display* FDisplay = nullptr;
};

// The 32-bit values (atoms, cardinals, windows) of Holder's property Name, whatever its type;
// none where it has none.
std::vector<unsigned long> PropertyValues(Display* Server, Window Holder, const char* Name);
// The viewable window titled Title on Server, among the root's children and grandchildren.
std::optional<Window> FindWindowTitled(Display* Server, const std::string& Title);
