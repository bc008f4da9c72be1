#include "platform/backends/x11/Dialog.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/backends/x11/WindowProperties.h"

namespace {

// Returns the area the dialog is centred on: its owner's where it has one, else the screen's.
TRect AreaOf(Display* Connection, Window Owner) {
    const int ScreenNumber = DefaultScreen(Connection);
    TRect Area{0, 0, DisplayWidth(Connection, ScreenNumber),
               DisplayHeight(Connection, ScreenNumber)};
    XWindowAttributes Attributes;
    Window Child = None;
    int X = 0;
    int Y = 0;
    if (Owner != None && XGetWindowAttributes(Connection, Owner, &Attributes) != 0 &&
        XTranslateCoordinates(Connection, Owner, DefaultRootWindow(Connection), 0, 0, &X, &Y,
                              &Child) != 0) {
        Area = {X, Y, X + Attributes.width, Y + Attributes.height};
    }
    return Area;
}

// Whether an image in the layer's pixel layout can go to the server as it is.
bool TakesLayerPixels(Display* Connection) {
    const int ScreenNumber = DefaultScreen(Connection);
    const Visual* Default = DefaultVisual(Connection, ScreenNumber);
    const TPixelFormat Layer;
    return (DefaultDepth(Connection, ScreenNumber) == 24 ||
            DefaultDepth(Connection, ScreenNumber) == 32) &&
           Default->red_mask == 0xFFu << Layer.RedShift &&
           Default->green_mask == 0xFFu << Layer.GreenShift &&
           Default->blue_mask == 0xFFu << Layer.BlueShift;
}

// The window a window manager framed Handle in, the child of the root that holds it; Handle
// itself where nothing frames it. Frames nest a few windows deep at most.
Window FrameOf(Display* Connection, Window Handle) {
    constexpr int MaxDepth = 8;
    Window Top = Handle;
    for (int Depth = 0; Depth < MaxDepth; ++Depth) {
        Window Root = None;
        Window Parent = None;
        Window* Children = nullptr;
        unsigned Count = 0;
        if (XQueryTree(Connection, Top, &Root, &Parent, &Children, &Count) == 0) {
            break;
        }
        XFree(Children);
        if (Parent == Root || Parent == None) {
            break;
        }
        Top = Parent;
    }
    return Top;
}

} // namespace

TX11Dialog::TX11Dialog(const TX11Connection& Connection, TX11Windows& Windows,
                       const TWindowSettings& Settings)
    : TX11TopLevel(Connection, Windows),
      FOwner(Settings.Owner != nullptr ? static_cast<Window>(Settings.Owner->Id()) : None),
      FWidth(std::clamp(Settings.Restored.Width(), 1, 32767)),
      FHeight(std::clamp(Settings.Restored.Height(), 1, 32767)),
      FWindowManager(Connection.WindowManagerRuns()) {
    Display* Server = Connection.Handle();
    const TRect Area = AreaOf(Server, FOwner);
    const int X = std::max(0, Area.Left + (Area.Width() - FWidth) / 2);
    const int Y = std::max(0, Area.Top + (Area.Height() - FHeight) / 2);
    XSetWindowAttributes Attributes{};
    Attributes.background_pixel = Connection.PixelOf(Settings.Color);
    Attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | Button1MotionMask | StructureNotifyMask |
                            FocusChangeMask | PropertyChangeMask;
    FHandle = XCreateWindow(Server, Connection.Root(), X, Y, static_cast<unsigned>(FWidth),
                            static_cast<unsigned>(FHeight), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixel | CWEventMask, &Attributes);
    FBuffer = XCreatePixmap(Server, FHandle, static_cast<unsigned>(FWidth),
                            static_cast<unsigned>(FHeight),
                            static_cast<unsigned>(DefaultDepth(Server, DefaultScreen(Server))));
    FContext = XCreateGC(Server, FHandle, 0, nullptr);
    SetDialogProperties(Connection, FHandle, Settings, FOwner, FWidth, FHeight);
    AddToMap();
}

TX11Dialog::~TX11Dialog() {
    Display* Server = FConnection.Handle();
    if (FTookFocus) {
        const Window Back = FFocusBefore != None ? FFocusBefore : FOwner;
        if (Back != None) {
            XSetInputFocus(Server, Back, RevertToParent, CurrentTime);
        }
    }
    // A compositing manager keeps the owner's pixels under the dialog and tells it nothing when
    // the dialog goes: what the dialog covered is refilled with the owner's colour here, as the
    // server itself does where nothing composites.
    const std::optional<TRect> Covered = AreaOnOwner();
    XFreeGC(Server, FContext);
    XFreePixmap(Server, FBuffer);
    XDestroyWindow(Server, FHandle);
    if (Covered) {
        XClearArea(Server, FOwner, Covered->Left, Covered->Top,
                   static_cast<unsigned>(Covered->Width()),
                   static_cast<unsigned>(Covered->Height()), False);
    }
    XFlush(Server);
}

std::optional<TRect> TX11Dialog::AreaOnOwner() const {
    Display* Server = FConnection.Handle();
    XWindowAttributes Frame{};
    int X = 0;
    int Y = 0;
    Window Child = None;
    if (FOwner == None || XGetWindowAttributes(Server, FrameOf(Server, FHandle), &Frame) == 0 ||
        XTranslateCoordinates(Server, FConnection.Root(), FOwner, Frame.x, Frame.y, &X, &Y,
                              &Child) == 0) {
        return std::nullopt;
    }
    const int Border = 2 * Frame.border_width;
    return TRect{X, Y, X + Frame.width + Border, Y + Frame.height + Border};
}

// Reads the server's clock from the notice of a property change of our own. A window manager's
// focus rules compare the dialog's opening against this time.
Time TX11Dialog::ServerTime() {
    Display* Server = FConnection.Handle();
    XChangeProperty(Server, FHandle, FConnection.Atoms()._NET_WM_USER_TIME, XA_CARDINAL, 32,
                    PropModeAppend, nullptr, 0);
    XEvent Event;
    XIfEvent(
        Server, &Event,
        [](Display*, XEvent* Candidate, XPointer Dialog) {
            return static_cast<Bool>(Candidate->type == PropertyNotify &&
                                     Candidate->xproperty.window ==
                                         *reinterpret_cast<Window*>(Dialog));
        },
        reinterpret_cast<XPointer>(&FHandle));
    return Event.xproperty.time;
}

void TX11Dialog::Show() {
    Display* Server = FConnection.Handle();
    FOpenedAt = ServerTime();
    XChangeProperty(Server, FHandle, FConnection.Atoms()._NET_WM_USER_TIME, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&FOpenedAt), 1);
    Window Focus = None;
    int RevertTo = 0;
    XGetInputFocus(Server, &Focus, &RevertTo);
    FFocusBefore = Focus != PointerRoot ? Focus : None;
    XMapWindow(Server, FHandle);
}

// With no window manager to give it the keyboard, the dialog takes it itself; under one it asks.
void TX11Dialog::Mapped() {
    if (!FWindowManager) {
        XSetInputFocus(FConnection.Handle(), FHandle, RevertToParent, CurrentTime);
        FTookFocus = true;
        return;
    }
    AskToActivate();
}

void TX11Dialog::AskToActivate() {
    XEvent Request{};
    Request.xclient.type = ClientMessage;
    Request.xclient.window = FHandle;
    Request.xclient.message_type = FConnection.Atoms()._NET_ACTIVE_WINDOW;
    Request.xclient.format = 32;
    Request.xclient.data.l[0] = 1; // the source: 1 says an application asks
    Request.xclient.data.l[1] = static_cast<long>(FOpenedAt);
    Request.xclient.data.l[2] = static_cast<long>(FOwner);
    XSendEvent(FConnection.Handle(), FConnection.Root(), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &Request);
}

// A window manager iconifies by unmapping the window or, keeping it mapped, by setting its
// WM_STATE to iconic; either way the dialog shows again.
void TX11Dialog::PropertyChanged(Atom Property) {
    if (WmStateIn(Property) == IconicState) {
        ShowAgain();
    }
}

// The dialog is modal and its owner may have gone with it, which would leave the program hidden
// with nothing to bring it back: mapping an iconic window asks for it in its normal state again,
// and the owner goes first so that the dialog stays above it.
void TX11Dialog::ShowAgain() {
    if (!FWindowManager) {
        return;
    }
    Display* Server = FConnection.Handle();
    if (FOwner != None) {
        XMapRaised(Server, FOwner);
    }
    XMapRaised(Server, FHandle);
    AskToActivate();
}

void TX11Dialog::TakeFocus(Time At) {
    XSetInputFocus(FConnection.Handle(), FHandle, RevertToParent, At);
}

void TX11Dialog::FillSpans(TColor Color, std::span<const TRowSpan> Spans) {
    XSetForeground(FConnection.Handle(), FContext, FConnection.PixelOf(Color));
    FillRows(FBuffer, FContext, Spans);
}

void TX11Dialog::DrawImage(const TPixelSurface& Image, int Left, int Top) {
    Display* Server = FConnection.Handle();
    if (!TakesLayerPixels(Server)) {
        TPaintDevice::DrawImage(Image, Left, Top);
        return;
    }
    const int ScreenNumber = DefaultScreen(Server);
    XImage* Picture =
        XCreateImage(Server, DefaultVisual(Server, ScreenNumber),
                     static_cast<unsigned>(DefaultDepth(Server, ScreenNumber)), ZPixmap, 0,
                     reinterpret_cast<char*>(Image.Pixels), static_cast<unsigned>(Image.Width),
                     static_cast<unsigned>(Image.Height), 32, Image.Stride * 4);
    if (Picture == nullptr) {
        TPaintDevice::DrawImage(Image, Left, Top);
        return;
    }
    XPutImage(Server, FBuffer, FContext, Picture, 0, 0, Left, Top,
              static_cast<unsigned>(Image.Width), static_cast<unsigned>(Image.Height));
    // The pixels are the caller's: the image must not free them.
    Picture->data = nullptr;
    XDestroyImage(Picture);
}

void TX11Dialog::Present() {
    XCopyArea(FConnection.Handle(), FBuffer, FHandle, FContext, 0, 0, static_cast<unsigned>(FWidth),
              static_cast<unsigned>(FHeight), 0, 0);
}
