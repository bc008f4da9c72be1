/*
 * Gives a test its own Xvfb server, drives it with XTest input and reads back windows and pixels
 * over one Xlib connection. The constructor starts the server, learns its display number through a
 * pipe, connects, and then may start a window manager, which has to take a probe window before the
 * constructor returns. Setup failures are thrown as std::runtime_error, while X protocol errors
 * are swallowed by a handler that holds for the whole process. The methods share FDisplay and the
 * size in FWidth and FHeight, which ResizeScreen updates and the pixel readers use for bounds and
 * indexing.
 */
#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace {

// Reads the display number Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int Fd) {
    // Collects bytes up to the newline, so "99\n" gives "99". An empty result tells the
    // constructor that no number came, whether by timeout or because the pipe closed.
    std::string Number;
    const auto Deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < Deadline) {
        pollfd Poll{Fd, POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is looked at regularly. An interrupted
        // poll returns -1 and is simply tried again.
        if (poll(&Poll, 1, 100) <= 0) {
            continue;
        }
        char C = 0;
        // A read of 0 bytes means that the last write end is closed, as when Xvfb dies at its
        // start. Waiting longer would bring nothing.
        if (read(Fd, &C, 1) != 1 || C == '\n') {
            break;
        }
        Number += C;
    }
    return Number;
}

// True once a window manager says it is the one: by owning the screen's selection, or (fluxbox,
// which takes no selection) by the check window it names on the root. It may still be setting up.
bool HasWindowManager(Display* Connection) {
    // WM_S0 is the selection for screen 0, the one screen the constructor asks Xvfb for.
    if (XGetSelectionOwner(Connection, XInternAtom(Connection, "WM_S0", False)) != None) {
        return true;
    }
    const Atom Check = XInternAtom(Connection, "_NET_SUPPORTING_WM_CHECK", False);
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0;
    unsigned long Remaining = 0;
    unsigned char* Data = nullptr;
    XGetWindowProperty(Connection, DefaultRootWindow(Connection), Check, 0, 1, False, XA_WINDOW,
                       &Type, &Format, &Count, &Remaining, &Data);
    // A missing property leaves Data null and Count 0, so the property has to hold a window id to
    // count.
    const bool Found = Data != nullptr && Count == 1;
    XFree(Data);
    return Found;
}

// True once the window manager has taken a window of ours, so that a program started now will
// be shown. Openbox sets its check property before it has finished starting and drops the map
// requests that arrive meanwhile: the probe asks again until one is answered.
bool WindowManagerManages(Display* Connection) {
    // The probe is an ordinary window without override_redirect, so a window manager gets to
    // handle its map request. Being put inside a frame, with a parent other than the root, is the
    // sign that it was taken.
    const Window Probe =
        XCreateSimpleWindow(Connection, DefaultRootWindow(Connection), 0, 0, 10, 10, 0, 0, 0);
    const auto Reparented = [&] {
        Window Root = 0;
        Window Parent = 0;
        Window* Children = nullptr;
        unsigned Count = 0;
        // If the query fails, Root and Parent both stay 0 and the probe counts as not yet taken.
        XQueryTree(Connection, Probe, &Root, &Parent, &Children, &Count);
        XFree(Children);
        return Parent != Root;
    };
    // On a loaded machine a window manager may own the screen for seconds before it manages a
    // window.
    const auto Until = std::chrono::steady_clock::now() + 30s;
    bool Managed = false;
    while (!Managed && std::chrono::steady_clock::now() < Until) {
        // Mapping again is harmless when the window is already mapped. After a dropped request it
        // is still unmapped, and the call sends a fresh one, about every 250 ms until the limit.
        XMapWindow(Connection, Probe);
        XSync(Connection, False);
        Managed = WaitFor(Reparented, 250ms);
    }
    // The probe has to be gone from the server before the program under test opens its own window.
    XDestroyWindow(Connection, Probe);
    XSync(Connection, False);
    return Managed;
}

// Searches depth first, the window itself before its children, and gives the first viewable one
// whose title matches byte for byte. Depth counts the levels still allowed below Parent; at 0 only
// Parent itself is looked at.
std::optional<Window> FindTitled(Display* Connection, Window Parent, const std::string& Title,
                                 int Depth) {
    // Read raw: a title in UTF-8 (as the message box's) is one XFetchName does not return.
    XTextProperty Name{};
    if (XGetWMName(Connection, Parent, &Name) != 0 && Name.value != nullptr) {
        const bool Match =
            Title == std::string_view(reinterpret_cast<const char*>(Name.value), Name.nitems);
        XFree(Name.value);
        XWindowAttributes Attributes;
        // A match that is unmapped, or inside an unmapped parent, is not viewable and does not
        // count. The search then goes on among its children.
        if (Match && XGetWindowAttributes(Connection, Parent, &Attributes) != 0 &&
            Attributes.map_state == IsViewable) {
            return Parent;
        }
    }
    if (Depth == 0) {
        return std::nullopt;
    }
    Window Root = 0;
    Window Up = 0;
    Window* Children = nullptr;
    unsigned Count = 0;
    std::optional<Window> Found;
    // The window may have vanished since its parent listed it. The query then returns 0 and the
    // branch ends without a result.
    if (XQueryTree(Connection, Parent, &Root, &Up, &Children, &Count) != 0) {
        for (unsigned I = 0; I < Count && !Found; ++I) {
            Found = FindTitled(Connection, Children[I], Title, Depth - 1);
        }
        XFree(Children);
    }
    return Found;
}

} // namespace

TXServer::TXServer(int Width, int Height, TWindowManager WindowManager)
    : FWidth(Width), FHeight(Height) {
    int Pipe[2];
    if (pipe(Pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // With -displayfd the server picks a free display number itself, so servers running side by
    // side do not collide. With -noreset it keeps its state when the last client disconnects. The
    // screen argument reads like "1280x800x24".
    FServer.emplace("Xvfb", std::vector<std::string>{
                                "-displayfd", std::to_string(Pipe[1]), "-screen", "0",
                                std::to_string(Width) + "x" + std::to_string(Height) + "x24",
                                "-nolisten", "tcp", "-noreset"});
    // Our copy of the write end has to go before the read. While it is open, the death of Xvfb
    // would not show as end of file and ReadDisplayNumber would wait its full 10 seconds.
    close(Pipe[1]);
    const std::string Number = ReadDisplayNumber(Pipe[0]);
    close(Pipe[0]);
    if (Number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    FName = ":" + Number;
    // Windows come and go while the tests walk the tree; a request about one that just went is
    // no failure of the program under test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    FDisplay = XOpenDisplay(FName.c_str());
    if (FDisplay == nullptr) {
        throw std::runtime_error("cannot connect to Xvfb on " + FName);
    }
    if (WindowManager != TWindowManager::Bare) {
        StartWindowManager(WindowManager);
    }
}

const std::vector<TWindowManagerRow>& WindowManagerRows() {
    // Name is more than a label: StartWindowManager runs it as the program and names the
    // configuration file after it. "none" is not run, since the constructor skips Bare.
    static const std::vector<TWindowManagerRow> Rows{
        {.Kind = TWindowManager::Bare, .Name = "none"},
        {.Kind = TWindowManager::Openbox, .Name = "openbox", .Arguments = {"--sm-disable"}},
        // Without compositing, which would want OpenGL.
        {.Kind = TWindowManager::KwinX11,
         .Name = "kwin_x11",
         .Environment = {{"KWIN_COMPOSE", "N"}, {"QT_QPA_PLATFORM", "xcb"}},
         .WantsBus = true,
         .Services = {"org.kde.kglobalaccel.service"}},
        {.Kind = TWindowManager::Mutter,
         .Name = "mutter",
         .Arguments = {"--x11", "--replace", "--sm-disable"},
         .WantsBus = true,
         .ShowsBoxRepaints = false},
        {.Kind = TWindowManager::Xfwm4,
         .Name = "xfwm4",
         .Arguments = {"--compositor=off", "--sm-client-disable"},
         .WantsBus = true,
         .Services = {"org.xfce.Xfconf.service"}},
        // Its own configuration would start a bar and a first-run wizard.
        {.Kind = TWindowManager::I3,
         .Name = "i3",
         .Config = "# i3 config file (v4)\nfont pango:monospace 8\n",
         .Minimises = false},
        {.Kind = TWindowManager::Fluxbox, .Name = "fluxbox"},
        {.Kind = TWindowManager::Icewm, .Name = "icewm"}};
    return Rows;
}

const TWindowManagerRow& RowOf(TWindowManager Kind) {
    const std::vector<TWindowManagerRow>& Rows = WindowManagerRows();
    // Each kind needs its row in WindowManagerRows before it is used here, because the search
    // result is dereferenced as found.
    return *std::ranges::find(Rows, Kind, &TWindowManagerRow::Kind);
}

const char* NameOf(TWindowManager Kind) {
    return RowOf(Kind).Name;
}

// googletest finds this overload by its name and uses it to print the parameter of a test.
void PrintTo(TWindowManager Kind, std::ostream* Out) {
    *Out << NameOf(Kind);
}

// Prepares the folder, environment, configuration and, where wanted, the bus before the launch,
// since the window manager reads them as it starts. It returns once the probe window has been
// taken and throws with the window manager's log otherwise.
void TXServer::StartWindowManager(TWindowManager Kind) {
    const std::filesystem::path Home = FWindowManagerHome.emplace().Path();
    // Its settings, caches and first-run files stay in the test's own folder.
    std::map<std::string, std::string> Environment{
        {"DISPLAY", FName},
        {"WAYLAND_DISPLAY", ""},
        {"HOME", Home.string()},
        {"XDG_CONFIG_HOME", (Home / "config").string()},
        {"XDG_CACHE_HOME", (Home / "cache").string()},
        {"XDG_DATA_HOME", (Home / "data").string()},
        {"XDG_RUNTIME_DIR", Home.string()},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pimzel-test"},
        {"GSETTINGS_BACKEND", "memory"}};
    const TWindowManagerRow& Row = RowOf(Kind);
    // Applied after the common settings, so that a row's value wins over a common one of the same
    // name.
    for (const auto& [Name, Value] : Row.Environment) {
        Environment[Name] = Value;
    }
    std::vector<std::string> Arguments = Row.Arguments;
    if (Row.Config != nullptr) {
        const std::filesystem::path Config = Home / (std::string(Row.Name) + ".conf");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program reads it. For i3 this gives "i3.conf" in Home, passed with -c.
        std::ofstream(Config) << Row.Config;
        Arguments.insert(Arguments.end(), {"-c", Config.string()});
    }
    // Without a bus of its own, the window manager keeps the address under /nonexistent set above,
    // and so does not join the bus of the session the tests run in.
    if (Row.WantsBus) {
        // Only the services named are found there: any other would outlive the bus.
        const std::filesystem::path ServiceFolder = Home / "services";
        std::filesystem::create_directories(ServiceFolder);
        for (const std::string& Service : Row.Services) {
            // Throws if the service file is not installed, which stops the setup here and not
            // later in a window manager that waits for the service.
            std::filesystem::copy_file("/usr/share/dbus-1/services/" + Service,
                                       ServiceFolder / Service);
        }
        const std::filesystem::path Socket = Home / "bus";
        FBus.emplace("dbus-daemon",
                     std::vector<std::string>{"--config-file=" +
                                                  WriteBusConfig(Home, "session", Socket.string(),
                                                                 ServiceFolder.string()),
                                              "--nofork"},
                     Environment);
        // The socket file appearing is taken as the sign that the bus is up. The window manager
        // gets the address only after that.
        if (!WaitFor([&] { return std::filesystem::exists(Socket); }, 20s)) {
            throw std::runtime_error(std::string("the session bus for ") + NameOf(Kind) +
                                     " did not start");
        }
        Environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + Socket.string();
    }
    FWindowManager.emplace(NameOf(Kind), Arguments, Environment,
                           (Home / "window-manager.log").string());
    // The wait also ends when the process dies, so a crash at the start does not cost the full 20
    // seconds. The order of the checks matters: the probe, which may take 30 seconds more, runs
    // only with a window manager that has announced itself and is still alive.
    if (!WaitFor([this] { return HasWindowManager(FDisplay) || !FWindowManager->Running(); },
                 20s) ||
        !FWindowManager->Running() || !WindowManagerManages(FDisplay)) {
        std::ifstream Log(Home / "window-manager.log");
        std::stringstream Said;
        Said << Log.rdbuf();
        throw std::runtime_error(std::string(NameOf(Kind)) + " did not start: " + Said.str());
    }
}

TXServer::~TXServer() {
    // The connection closes here in the body, before the members and with them FServer are
    // destroyed. Xlib ends the whole process by default when it finds its connection lost.
    if (FDisplay != nullptr) {
        XCloseDisplay(FDisplay);
    }
}

// Gives the first output a mode of the wanted size, made first if there is none. A server started
// at 1920x1080 gets a new mode for 1280x720, and finds its first one again when it goes back.
void TXServer::ResizeScreen(int Width, int Height) {
    const Window Root = DefaultRootWindow(FDisplay);
    XRRScreenResources* Resources = XRRGetScreenResources(FDisplay, Root);
    if (Resources == nullptr || Resources->noutput < 1 || Resources->ncrtc < 1) {
        throw std::runtime_error("the X server has no RandR output to resize");
    }
    RRMode Mode = None;
    for (int I = 0; I < Resources->nmode; ++I) {
        const XRRModeInfo& Each = Resources->modes[I];
        if (Each.width == static_cast<unsigned>(Width) &&
            Each.height == static_cast<unsigned>(Height)) {
            Mode = Each.id;
        }
    }
    RROutput Output = Resources->outputs[0];
    if (Mode == None) {
        // Xvfb knows only the size it started with. A mode made here lives as long as this
        // connection.
        std::string Name = std::to_string(Width) + "x" + std::to_string(Height);
        XRRModeInfo Info{};
        Info.width = static_cast<unsigned>(Width);
        Info.height = static_cast<unsigned>(Height);
        Info.hTotal = Info.width;
        Info.vTotal = Info.height;
        // The totals equal the visible size, so the clock is simply 60 frames of all pixels: 1280
        // x 720 x 60 = 55296000. The unsigned long factor comes first so that the product is
        // computed in that type.
        Info.dotClock = 60ul * Info.width * Info.height;
        // Info only points at the text, so Name has to live until XRRCreateMode has sent it.
        Info.name = Name.data();
        Info.nameLength = static_cast<unsigned>(Name.size());
        Mode = XRRCreateMode(FDisplay, Root, &Info);
        XRRAddOutputMode(FDisplay, Output, Mode);
    }
    // The CRTC goes off while the screen takes its new size, which must hold it.
    const RRCrtc Crtc = Resources->crtcs[0];
    // While the server is grabbed, requests of other clients wait, so none can act between the
    // steps, when the CRTC is off.
    XGrabServer(FDisplay);
    XRRSetCrtcConfig(FDisplay, Resources, Crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    // At 96 dots per inch.
    XRRSetScreenSize(FDisplay, Root, Width, Height, Width * 254 / 960, Height * 254 / 960);
    XRRSetCrtcConfig(FDisplay, Resources, Crtc, CurrentTime, 0, 0, Mode, RR_Rotate_0, &Output, 1);
    XUngrabServer(FDisplay);
    XSync(FDisplay, False);
    XRRFreeScreenResources(Resources);
    // Set only after the change has gone through, because Screen asks for an image of exactly this
    // size and the server refuses one that reaches beyond the root window.
    FWidth = Width;
    FHeight = Height;
}

// With Sync the server has processed the motion on return. Without it the motion is only sent,
// which spares a round trip for each one when many are piled up.
void TXServer::MoveTo(int X, int Y, bool Sync) {
    XTestFakeMotionEvent(FDisplay, 0, X, Y, CurrentTime);
    if (Sync) {
        XSync(FDisplay, False);
    } else {
        XFlush(FDisplay);
    }
}

// Sends the motions as fast as the connection takes them, with one round trip at the end for all
// of them.
void TXServer::Flood(const std::vector<std::pair<int, int>>& Positions) {
    for (const auto& [X, Y] : Positions) {
        XTestFakeMotionEvent(FDisplay, 0, X, Y, CurrentTime);
    }
    XSync(FDisplay, False);
}

void TXServer::Trail(const std::vector<std::pair<int, int>>& Positions, int PerSecond) {
    const auto Start = std::chrono::steady_clock::now();
    const auto Interval = std::chrono::nanoseconds(1s) / PerSecond;
    for (std::size_t I = 0; I < Positions.size(); ++I) {
        // Each motion is due at a time counted from Start, so delays do not add up: at 1000 per
        // second, number 500 is due after 500 ms. One that is late goes out at once. PerSecond has
        // to be above 0.
        std::this_thread::sleep_until(Start + static_cast<long>(I) * Interval);
        XTestFakeMotionEvent(FDisplay, 0, Positions[I].first, Positions[I].second, CurrentTime);
        // Without the flush the motions would gather in Xlib's buffer and arrive in bursts instead
        // of at the given pace.
        XFlush(FDisplay);
    }
    XSync(FDisplay, False);
}

void TXServer::Button(unsigned Number, bool Press) {
    XTestFakeButtonEvent(FDisplay, Number, Press ? True : False, CurrentTime);
    XSync(FDisplay, False);
}

void TXServer::Click(unsigned Number) {
    Button(Number, true);
    Button(Number, false);
}

// Holds the modifiers around one tap of the key and releases them in reverse. F4 with Alt_L
// becomes Alt down, F4 down, F4 up, Alt up.
void TXServer::Key(const char* Name, const std::vector<const char*>& Modifiers) {
    const auto Code = [this](const char* KeyName) {
        // Gives the physical key that carries the symbol and adds no Shift for it; a symbol on the
        // shifted level needs Shift among the modifiers.
        return XKeysymToKeycode(FDisplay, XStringToKeysym(KeyName));
    };
    for (const char* Modifier : Modifiers) {
        XTestFakeKeyEvent(FDisplay, Code(Modifier), True, CurrentTime);
    }
    XTestFakeKeyEvent(FDisplay, Code(Name), True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, Code(Name), False, CurrentTime);
    for (auto Modifier = Modifiers.rbegin(); Modifier != Modifiers.rend(); ++Modifier) {
        XTestFakeKeyEvent(FDisplay, Code(*Modifier), False, CurrentTime);
    }
    XSync(FDisplay, False);
}

// Sends only one half of a key stroke, so a key can stay down across other calls. The caller has
// to release it.
void TXServer::KeyState(const char* Name, bool Press) {
    XTestFakeKeyEvent(FDisplay, XKeysymToKeycode(FDisplay, XStringToKeysym(Name)),
                      Press ? True : False, CurrentTime);
    XSync(FDisplay, False);
}

namespace {

TColor ColorOf(XImage* Image, int X, int Y) {
    const unsigned long Pixel = XGetPixel(Image, X, Y);
    // The shifts fit the layout of a 24-bit screen with red in the top byte: 0xC0A080 gives 0xC0,
    // 0xA0 and 0x80.
    return {static_cast<std::uint8_t>((Pixel & Image->red_mask) >> 16),
            static_cast<std::uint8_t>((Pixel & Image->green_mask) >> 8),
            static_cast<std::uint8_t>(Pixel & Image->blue_mask)};
}

} // namespace

TColor TXServer::PixelAt(int X, int Y) {
    XImage* Image =
        XGetImage(FDisplay, DefaultRootWindow(FDisplay), X, Y, 1, 1, AllPlanes, ZPixmap);
    const TColor Color = ColorOf(Image, 0, 0);
    XDestroyImage(Image);
    return Color;
}

std::vector<TColor> TXServer::Screen() {
    // One request fetches the whole screen, so the pixels belong to one moment. They are stored
    // row by row: on a screen 1280 wide, (5, 2) is at 2 * 1280 + 5 = 2565.
    XImage* Image =
        XGetImage(FDisplay, DefaultRootWindow(FDisplay), 0, 0, static_cast<unsigned>(FWidth),
                  static_cast<unsigned>(FHeight), AllPlanes, ZPixmap);
    std::vector<TColor> Pixels;
    Pixels.reserve(static_cast<std::size_t>(FWidth * FHeight));
    for (int Y = 0; Y < FHeight; ++Y) {
        for (int X = 0; X < FWidth; ++X) {
            Pixels.push_back(ColorOf(Image, X, Y));
        }
    }
    XDestroyImage(Image);
    return Pixels;
}

TRect TXServer::AreaOf(Window Handle) {
    XWindowAttributes Attributes;
    XGetWindowAttributes(FDisplay, Handle, &Attributes);
    int X = 0;
    int Y = 0;
    Window Child = 0;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the corner is translated to the root. Right and Bottom are exclusive: 300x200 at
    // (100, 50) gives {100, 50, 400, 250}.
    XTranslateCoordinates(FDisplay, Handle, DefaultRootWindow(FDisplay), 0, 0, &X, &Y, &Child);
    return {X, Y, X + Attributes.width, Y + Attributes.height};
}

bool TXServer::Shows(const std::vector<std::uint32_t>& Pixels, int Width, int Height, int Left,
                     int Top) {
    // A picture reaching over the edge cannot be shown whole. Without this check the index below
    // would run into the next row: at Left 900, a width of 200 does not fit on 1024.
    if (Left < 0 || Top < 0 || Left + Width > FWidth || Top + Height > FHeight) {
        return false;
    }
    const std::vector<TColor> Shown = Screen();
    const TPixelFormat Format;
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            if (Shown[static_cast<std::size_t>((Top + Y) * FWidth + Left + X)] !=
                Format.Unpack(Pixels[static_cast<std::size_t>(Y * Width + X)])) {
                return false;
            }
        }
    }
    return true;
}

std::optional<TRect> TXServer::FindColor(TColor Color, const TRect& Area) {
    const std::vector<TColor> Pixels = Screen();
    const TRect Within = Intersect(Area, {0, 0, FWidth, FHeight});
    // Starts inside out, and so empty, and grows to the smallest area around the matches. Pixels
    // at (10, 20) and (30, 40) give {10, 20, 31, 41}; without a match it stays empty and the
    // result is nullopt.
    TRect Found{Within.Right, Within.Bottom, Within.Left, Within.Top};
    for (int Y = Within.Top; Y < Within.Bottom; ++Y) {
        for (int X = Within.Left; X < Within.Right; ++X) {
            if (Pixels[static_cast<std::size_t>(Y * FWidth + X)] == Color) {
                Found = Union(Found, {X, Y, X + 1, Y + 1});
            }
        }
    }
    return Found.IsEmpty() ? std::nullopt : std::optional(Found);
}

std::vector<unsigned long> PropertyValues(Display* Server, Window Holder, const char* Name) {
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0;
    unsigned long After = 0;
    unsigned char* Data = nullptr;
    std::vector<unsigned long> Values;
    // Asks for at most 64 values. A missing property has format 0 and one of bytes has format 8,
    // and both give an empty list.
    if (XGetWindowProperty(Server, Holder, XInternAtom(Server, Name, False), 0, 64, False,
                           AnyPropertyType, &Type, &Format, &Count, &After, &Data) == Success &&
        Format == 32) {
        // Xlib hands out values of format 32 as longs, even where a long has 64 bits, so reading
        // them as 32-bit integers would go wrong.
        const auto* Longs = reinterpret_cast<const unsigned long*>(Data);
        Values.assign(Longs, Longs + Count);
    }
    XFree(Data);
    return Values;
}

std::optional<Window> FindWindowTitled(Display* Server, const std::string& Title) {
    // Three levels below the root reach a program's window inside a window manager's frame, with
    // one level to spare.
    return FindTitled(Server, DefaultRootWindow(Server), Title, 3);
}

void TXServer::SetResources(std::string_view Resources) {
    // Xlib reads this property when a program opens its connection, so it counts for programs
    // started afterwards. The length is passed along, so the text needs no terminating null.
    XChangeProperty(FDisplay, DefaultRootWindow(FDisplay), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(Resources.data()),
                    static_cast<int>(Resources.size()));
    XSync(FDisplay, False);
}

std::optional<Window> TXServer::FindWindow(const std::string& Title) {
    return FindWindowTitled(FDisplay, Title);
}
