#include "platform/x11/MainWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/PlatformError.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/WindowProperties.h"

namespace {

using namespace std::chrono_literals;

// How long a map request may go unanswered before it is sent again, and how often: a window
// manager that is starting takes well under a second to listen.
constexpr auto MapRetryInterval = 250ms;
constexpr int MaxMapRequests = 40;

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

TX11Window::TX11Window(const TX11Connection& Connection, TX11Windows& Windows,
                       const TWindowSettings& Settings)
    : FConnection(Connection), FWindows(Windows) {
    Display* Server = Connection.Handle();
    const TRect Monitor = MonitorUnderPointer(Server);
    // Without a frame, maximised means the whole monitor, panels included. The window is made at
    // the monitor's size from the start: with no window manager to resize it, it covers the
    // monitor all the same, from the first frame.
    const bool FullScreen = Settings.WindowState == wsMaximized && Settings.BorderStyle == bsNone;
    const TRect Area = FullScreen || Settings.WindowState == wsMaximized
                           ? Monitor
                           : RestoredArea(Settings, Monitor, Connection.Dpi());
    FWidth = Area.Width();
    FHeight = Area.Height();
    FAsksForMap = Settings.WindowState != wsMinimized;

    XSetWindowAttributes Attributes{};
    Attributes.background_pixel = Connection.PixelOf(Settings.Color);
    Attributes.bit_gravity = NorthWestGravity;
    Attributes.event_mask =
        KeyPressMask | KeyReleaseMask | ButtonPressMask | PointerMotionMask | StructureNotifyMask;
    FHandle =
        XCreateWindow(Server, Connection.Root(), Area.Left, Area.Top, static_cast<unsigned>(FWidth),
                      static_cast<unsigned>(FHeight), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWBitGravity | CWEventMask, &Attributes);
    if (FHandle == 0) {
        throw EPlatformError("cannot make a window");
    }
    SetWindowProperties(Connection, FHandle, Settings, Area, FullScreen);
    FWindows.push_back(this);
}

TX11Window::~TX11Window() {
    std::erase(FWindows, this);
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

void TX11Window::Resized(int Width, int Height) {
    FWidth = Width;
    FHeight = Height;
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
    if (Spans.empty()) {
        return;
    }
    FRectangles.clear();
    constexpr int Limit = std::numeric_limits<short>::max();
    for (const TRowSpan& Span : Spans) {
        // The canvas clipped the spans to the window, which the server keeps below 32768.
        FRectangles.push_back({static_cast<short>(std::clamp(Span.First, 0, Limit)),
                               static_cast<short>(std::clamp(Span.Y, 0, Limit)),
                               static_cast<unsigned short>(Span.Last - Span.First + 1), 1});
    }
    XFillRectangles(FConnection.Handle(), FHandle, ContextFor(Color), FRectangles.data(),
                    static_cast<int>(FRectangles.size()));
}

void TX11Window::Present() {
    XFlush(FConnection.Handle());
}
