#include "platform/backends/x11/Window.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/backends/x11/WindowProperties.h"

namespace {

using namespace std::chrono_literals;

// How long a map request may go unanswered before it is sent again, and how often: a window
// manager that is starting takes well under a second to listen.
constexpr auto MapRetryInterval = 250ms;
constexpr int MaxMapRequests = 40;

// A window manager holds the WM_Sn selection of the screen it manages while it runs.
bool ScreenIsManaged(Display* Server) {
    const std::string Selection = "WM_S" + std::to_string(DefaultScreen(Server));
    return XGetSelectionOwner(Server, XInternAtom(Server, Selection.c_str(), False)) != None;
}

// Where the window goes when it is not full screen: the form's position on the monitor and its
// client size, rescaled from the resolution it was designed at to the screen's.
TRect RestoredArea(const TWindowSettings& Settings, const TRect& Monitor, int Dpi) {
    const double Scale =
        Settings.PixelsPerInch > 0 ? static_cast<double>(Dpi) / Settings.PixelsPerInch : 1.0;
    const auto Scaled = [Scale](int Size) {
        return std::clamp(static_cast<int>(std::lround(Size * Scale)), 1, 32767);
    };
    const int Left = Monitor.Left + Settings.Restored.Left;
    const int Top = Monitor.Top + Settings.Restored.Top;
    return {Left, Top, Left + Scaled(Settings.Restored.Width()),
            Top + Scaled(Settings.Restored.Height())};
}

} // namespace

TX11TopLevel::TX11TopLevel(const TX11Connection& Connection, TX11Windows& Windows)
    : FConnection(Connection), FWindows(Windows) {}

TX11TopLevel::~TX11TopLevel() {
    FWindows.Remove(FHandle);
}

int TX11TopLevel::ToLogical(int Device) const {
    return static_cast<int>(std::floor(Device / Scale()));
}

void TX11TopLevel::Resized(int, int) {}

void TX11TopLevel::TakeFocus(Time) {}

void TX11TopLevel::FillRows(Drawable Target, GC Context, std::span<const TRowSpan> Rows) {
    if (Rows.empty()) {
        return;
    }
    FRectangles.clear();
    for (const TRowSpan& Row : Rows) {
        // The rows lie within the window or a stamp, both below the server's limit of 32767,
        // so that each fits the protocol's 16 bits.
        FRectangles.push_back({static_cast<short>(Row.First), static_cast<short>(Row.Y),
                               static_cast<unsigned short>(Row.Last - Row.First + 1), 1});
    }
    XFillRectangles(FConnection.Handle(), Target, Context, FRectangles.data(),
                    static_cast<int>(FRectangles.size()));
}

std::optional<std::pair<int, int>> TX11TopLevel::RootOrigin() const {
    int X = 0;
    int Y = 0;
    Window Child = None;
    if (XTranslateCoordinates(FConnection.Handle(), FHandle, FConnection.Root(), 0, 0, &X, &Y,
                              &Child) == 0) {
        return std::nullopt;
    }
    return std::pair{X, Y};
}

std::optional<long> TX11TopLevel::WmStateIn(Atom Property) const {
    Display* Server = FConnection.Handle();
    if (FWmState == None) {
        FWmState = XInternAtom(Server, "WM_STATE", False);
    }
    if (Property != FWmState) {
        return std::nullopt;
    }
    return FirstItemOf(Server, FHandle, FWmState, FWmState);
}

std::pair<int, int> LogicalPosition(const TX11Windows& Windows, Window Handle, int X, int Y) {
    const TX11TopLevel* Target = Windows.Find(Handle);
    return Target != nullptr ? std::pair{Target->ToLogical(X), Target->ToLogical(Y)}
                             : std::pair{X, Y};
}

TX11Window::TX11Window(const TX11Connection& Connection, const TX11Outputs& Outputs,
                       TX11Windows& Windows, const TWindowSettings& Settings)
    : TX11TopLevel(Connection, Windows), FOutputs(Outputs) {
    Display* Server = Connection.Handle();
    const TRect Monitor = FOutputs.UnderPointer();
    // Without a frame, maximised means the whole monitor, panels included. The window is made at
    // the monitor's size from the start: with no window manager to resize it, it covers the
    // monitor all the same, from the first frame.
    const bool FullScreen = Settings.WindowState == wsMaximized && Settings.BorderStyle == bsNone;
    FCoversMonitor = Settings.WindowState == wsMaximized;
    const TRect Area = FCoversMonitor ? Monitor : RestoredArea(Settings, Monitor, Connection.Dpi());
    FWidth = Area.Width();
    FHeight = Area.Height();
    FScale = Connection.Scale();
    FAsksForMap = Settings.WindowState != wsMinimized;

    XSetWindowAttributes Attributes{};
    Attributes.background_pixel = Connection.PixelOf(Settings.Color);
    Attributes.bit_gravity = NorthWestGravity;
    Attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | PointerMotionMask |
                            EnterWindowMask | StructureNotifyMask | FocusChangeMask;
    FHandle =
        XCreateWindow(Server, Connection.Root(), Area.Left, Area.Top, static_cast<unsigned>(FWidth),
                      static_cast<unsigned>(FHeight), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWBitGravity | CWEventMask, &Attributes);
    SetWindowProperties(Connection, FHandle, Settings, Area, FullScreen);
    // The window hears of its properties' changes (a window manager's WM_STATE) only from here,
    // so that its own setting of them above sends it nothing to read before its first frame.
    XSelectInput(Server, FHandle, Attributes.event_mask | PropertyChangeMask);
    AddToMap();
}

TX11Window::~TX11Window() {
    ReleaseStamp();
    for (const auto& [Color, Context] : FContexts) {
        XFreeGC(FConnection.Handle(), Context);
    }
    XDestroyWindow(FConnection.Handle(), FHandle);
    XFlush(FConnection.Handle());
}

void TX11Window::Show() {
    FMapRequests = 0;
    AskToMapAgain();
}

void TX11Window::AskToMapAgain() {
    XMapRaised(FConnection.Handle(), FHandle);
    XFlush(FConnection.Handle());
    ++FMapRequests;
    if (FAsksForMap && FMapRequests < MaxMapRequests) {
        FMapDueAt = std::chrono::steady_clock::now() + MapRetryInterval;
    } else {
        FMapDueAt.reset();
    }
}

// A window shown again after a window manager hid it shows only its colour, as the server
// refills it itself where nothing keeps the window's pixels; a compositing manager keeps them
// and sends no exposure, so the window is cleared here.
void TX11Window::Mapped() {
    FMapDueAt.reset();
    XClearWindow(FConnection.Handle(), FHandle);
}

void TX11Window::PropertyChanged(Atom Property) {
    const std::optional<long> State = WmStateIn(Property);
    if (!State) {
        return;
    }
    if (*State == NormalState && FIconic) {
        XClearWindow(FConnection.Handle(), FHandle);
    }
    FIconic = *State == IconicState;
}

bool TX11Window::Placed() const {
    if (!FCoversMonitor || !ScreenIsManaged(FConnection.Handle())) {
        return true;
    }
    const std::optional<std::pair<int, int>> Origin = RootOrigin();
    if (!Origin) {
        return true;
    }
    const TRect Area{Origin->first, Origin->second, Origin->first + FWidth,
                     Origin->second + FHeight};
    return Area == FOutputs.At(Area.Left + Area.Width() / 2, Area.Top + Area.Height() / 2);
}

void TX11Window::Resized(int Width, int Height) {
    FWidth = Width;
    FHeight = Height;
}

void TX11Window::MonitorsChanged() {
    // A window manager keeps a full-screen or maximised window on its monitor itself; a request
    // of ours would only compete with it.
    Display* Server = FConnection.Handle();
    if (!FCoversMonitor || ScreenIsManaged(Server)) {
        return;
    }
    // Without one, the window is a child of the root, and its geometry is in root coordinates.
    XWindowAttributes Now{};
    if (XGetWindowAttributes(Server, FHandle, &Now) == 0) {
        return;
    }
    const TRect Area{Now.x, Now.y, Now.x + Now.width, Now.y + Now.height};
    const TRect Monitor = FOutputs.At(Area.Left + Area.Width() / 2, Area.Top + Area.Height() / 2);
    // A window has at least one pixel each way: an empty monitor (all outputs off) is no place.
    if (!Monitor.IsEmpty() && Monitor != Area) {
        XMoveResizeWindow(Server, FHandle, Monitor.Left, Monitor.Top,
                          static_cast<unsigned>(Monitor.Width()),
                          static_cast<unsigned>(Monitor.Height()));
    }
}

GC TX11Window::ContextFor(TColor Color) {
    for (const auto& [Each, Context] : FContexts) {
        if (Each == Color) {
            return Context;
        }
    }
    XGCValues Values{};
    Values.foreground = FConnection.PixelOf(Color);
    Values.graphics_exposures = False;
    // A trail uses two colours; more than a few would be a drawing of another kind, and the
    // oldest context is reused rather than the server's memory.
    constexpr std::size_t MaxContexts = 8;
    if (FContexts.size() == MaxContexts) {
        XFreeGC(FConnection.Handle(), FContexts.front().second);
        FContexts.erase(FContexts.begin());
    }
    const GC Context =
        XCreateGC(FConnection.Handle(), FHandle, GCForeground | GCGraphicsExposures, &Values);
    FContexts.emplace_back(Color, Context);
    return Context;
}

void TX11Window::FillSpans(TColor Color, std::span<const TRowSpan> Spans) {
    FillRows(FHandle, ContextFor(Color), Spans);
}

bool TX11Window::Stamp(const TShape& Shape, int Left, int Top) {
    // Larger shapes would cost the server more memory than they save; positions beyond the
    // protocol's 16 bits are left to the rows, which are clipped to the window.
    constexpr int MaxSide = 256;
    constexpr int Reach = std::numeric_limits<short>::max() - MaxSide;
    if (Shape.Width > MaxSide || Shape.Height > MaxSide || std::abs(Left) > Reach ||
        std::abs(Top) > Reach) {
        return false;
    }
    if (!FStamp || FStamp->Width != Shape.Width || FStamp->Height != Shape.Height ||
        !(FStamp->Pen == Shape.Pen) || !(FStamp->Brush == Shape.Brush)) {
        KeepStamp(Shape);
    }
    XSetClipOrigin(FConnection.Handle(), FStamp->Context, Left, Top);
    XCopyArea(FConnection.Handle(), FStamp->Picture, FHandle, FStamp->Context, 0, 0,
              static_cast<unsigned>(Shape.Width), static_cast<unsigned>(Shape.Height), Left, Top);
    return true;
}

void TX11Window::KeepStamp(const TShape& Shape) {
    ReleaseStamp();
    Display* Server = FConnection.Handle();
    const auto Width = static_cast<unsigned>(Shape.Width);
    const auto Height = static_cast<unsigned>(Shape.Height);
    TStamp Kept{Shape.Width, Shape.Height, Shape.Pen, Shape.Brush};
    Kept.Picture =
        XCreatePixmap(Server, FHandle, Width, Height,
                      static_cast<unsigned>(DefaultDepth(Server, DefaultScreen(Server))));
    FillRows(Kept.Picture, ContextFor(Shape.Pen), Shape.PenRows);
    FillRows(Kept.Picture, ContextFor(Shape.Brush), Shape.BrushRows);

    Kept.Mask = XCreatePixmap(Server, FHandle, Width, Height, 1);
    XGCValues Values{};
    Values.foreground = 0;
    const GC MaskContext = XCreateGC(Server, Kept.Mask, GCForeground, &Values);
    XFillRectangle(Server, Kept.Mask, MaskContext, 0, 0, Width, Height);
    XSetForeground(Server, MaskContext, 1);
    FillRows(Kept.Mask, MaskContext, Shape.PenRows);
    FillRows(Kept.Mask, MaskContext, Shape.BrushRows);
    XFreeGC(Server, MaskContext);

    Values.clip_mask = Kept.Mask;
    Values.graphics_exposures = False;
    Kept.Context = XCreateGC(Server, FHandle, GCClipMask | GCGraphicsExposures, &Values);
    FStamp = Kept;
}

void TX11Window::ReleaseStamp() {
    if (!FStamp) {
        return;
    }
    Display* Server = FConnection.Handle();
    XFreeGC(Server, FStamp->Context);
    XFreePixmap(Server, FStamp->Mask);
    XFreePixmap(Server, FStamp->Picture);
    FStamp.reset();
}

void TX11Window::Present() {
    XFlush(FConnection.Handle());
}
