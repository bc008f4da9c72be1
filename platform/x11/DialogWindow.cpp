/*
 * Creates, describes, shows and paints a dialog as an X window of its own, listed in the shared
 * FDialogs for as long as it lives. The constructor sets the properties before the window is ever
 * mapped, since a window manager reads them then. Show records the server's time and the present
 * focus, and Mapped uses both the time and the window manager check made at construction to get
 * the keyboard. Drawing lands in the pixmap FBuffer and becomes visible through Present, which
 * also answers an Expose.
 */
#include "platform/x11/DialogWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace {

// The area the dialog is centred on: its owner's, or the screen's.
TRect AreaOf(Display* Connection, Window Owner) {
    const int ScreenNumber = DefaultScreen(Connection);
    TRect Area{0, 0, DisplayWidth(Connection, ScreenNumber),
               DisplayHeight(Connection, ScreenNumber)};
    XWindowAttributes Attributes;
    Window Child = None;
    int X = 0;
    int Y = 0;
    // The window's own x and y count from its parent, perhaps a window manager's frame, so its
    // corner is translated to the root. Without an owner, or when a call fails, Area remains the
    // whole screen.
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
    // Each mask must be a full 8 bits at the layer's shift: a shift of 16, for one, needs a mask
    // of 0xFF0000. A visual with narrower channels fails this, and DrawImage then takes the base
    // class's way.
    return (DefaultDepth(Connection, ScreenNumber) == 24 ||
            DefaultDepth(Connection, ScreenNumber) == 32) &&
           Default->red_mask == 0xFFu << Layer.RedShift &&
           Default->green_mask == 0xFFu << Layer.GreenShift &&
           Default->blue_mask == 0xFFu << Layer.BlueShift;
}

} // namespace

TX11DialogWindow::TX11DialogWindow(const TX11Connection& Connection, TX11Dialogs& Dialogs,
                                   const TWindowSettings& Settings)
    : FConnection(Connection), FDialogs(Dialogs),
      FOwner(Settings.Owner != nullptr ? static_cast<Window>(Settings.Owner->Id()) : None),
      FWidth(std::clamp(Settings.Restored.Width(), 1, 32767)),
      FHeight(std::clamp(Settings.Restored.Height(), 1, 32767)),
      FWindowManager(Connection.WindowManagerRuns()) {
    Display* Server = Connection.Handle();
    const TRect Area = AreaOf(Server, FOwner);
    // Half the difference in size goes on either side: over an owner from 0 to 300, a dialog 500
    // wide would start at (300 - 500) / 2 = -100, and max moves it to 0.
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
    // Window and pixmap share the root's default depth. XCopyArea in Present and the shared
    // graphics context both depend on that, so a different visual for the window would need a
    // matching pixmap.
    FBuffer = XCreatePixmap(Server, FHandle, static_cast<unsigned>(FWidth),
                            static_cast<unsigned>(FHeight),
                            static_cast<unsigned>(DefaultDepth(Server, DefaultScreen(Server))));
    FContext = XCreateGC(Server, FHandle, 0, nullptr);
    // The properties need the handle, and the list gets the dialog only once it is complete.
    SetProperties(Settings);
    FDialogs.push_back(this);
}

TX11DialogWindow::~TX11DialogWindow() {
    // Unlisting comes first, so that nobody finds a dialog in FDialogs whose window is being taken
    // apart.
    std::erase(FDialogs, this);
    Display* Server = FConnection.Handle();
    // Only a focus taken in Mapped is given back; under a window manager, choosing the next window
    // is its business. The focus moves before the window goes, and with neither an earlier window
    // nor an owner it is not moved at all.
    if (FTookFocus) {
        const Window Back = FFocusBefore != None ? FFocusBefore : FOwner;
        if (Back != None) {
            XSetInputFocus(Server, Back, RevertToParent, CurrentTime);
        }
    }
    XFreeGC(Server, FContext);
    XFreePixmap(Server, FBuffer);
    XDestroyWindow(Server, FHandle);
    // Xlib buffers requests, so without the flush the dialog could stay on the screen until
    // something else sends them.
    XFlush(Server);
}

void TX11DialogWindow::SetProperties(const TWindowSettings& Settings) {
    Display* Server = FConnection.Handle();
    const TAtoms& Atoms = FConnection.Atoms();
    XSizeHints* Size = XAllocSizeHints();
    Size->flags = PPosition | PMinSize | PMaxSize;
    // Equal minimum and maximum sizes tell the window manager that the dialog cannot be resized,
    // which FBuffer relies on: its size is never changed.
    Size->min_width = Size->max_width = FWidth;
    Size->min_height = Size->max_height = FHeight;
    XWMHints* Hints = XAllocWMHints();
    Hints->flags = InputHint | StateHint;
    Hints->input = True;
    Hints->initial_state = NormalState;
    if (FOwner != None) {
        Hints->flags |= WindowGroupHint;
        Hints->window_group = FOwner;
    }
    XClassHint* Class = XAllocClassHint();
    // Xlib only reads these strings, which makes the casts harmless, and XFree below releases the
    // structure but not what it points to.
    Class->res_name = const_cast<char*>("pimzel");
    Class->res_class = const_cast<char*>("pimzel");
    const char* Title = Settings.Title.c_str();
    Xutf8SetWMProperties(Server, FHandle, Title, Title, nullptr, 0, Size, Hints, Class);
    XFree(Class);
    XFree(Hints);
    XFree(Size);

    // The call above stores the title in the older text properties; this one gives it as UTF-8,
    // with its length in bytes and no closing null.
    XChangeProperty(Server, FHandle, Atoms._NET_WM_NAME, Atoms.UTF8_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Settings.Title.data()),
                    static_cast<int>(Settings.Title.size()));
    if (FOwner != None) {
        XSetTransientForHint(Server, FHandle, FOwner);
    }
    const Atom Type = Atoms._NET_WM_WINDOW_TYPE_DIALOG;
    XChangeProperty(Server, FHandle, Atoms._NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Type), 1);
    // A client may write its state itself only before the window is mapped. Afterwards the window
    // manager owns the property and has to be asked by message.
    const Atom State = Atoms._NET_WM_STATE_MODAL;
    XChangeProperty(Server, FHandle, Atoms._NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&State), 1);
    // Xlib takes format 32 data as longs even where a long has 64 bits, so the process id is
    // widened first; passing an int's address would read past it.
    const long Pid = getpid();
    XChangeProperty(Server, FHandle, Atoms._NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Pid), 1);
    std::array<Atom, 3> Protocols{Atoms.WM_DELETE_WINDOW, Atoms.WM_TAKE_FOCUS, Atoms._NET_WM_PING};
    XSetWMProtocols(Server, FHandle, Protocols.data(), static_cast<int>(Protocols.size()));
    // A title and a close button: a dialog of fixed size is neither maximised nor minimised.
    enum : long { MoveFunction = 4, CloseFunction = 32 };
    enum : long { BorderDecoration = 2, TitleDecoration = 8, MenuDecoration = 16 };
    // The fields are flags, functions, decorations and two left at 0. The flags 1 | 2 say that
    // functions and decorations are given, here 4 + 32 = 36 and 2 + 8 + 16 = 26; what is not
    // listed is not offered.
    const std::array<long, 5> Motif{1 | 2, MoveFunction | CloseFunction,
                                    BorderDecoration | TitleDecoration | MenuDecoration, 0, 0};
    XChangeProperty(Server, FHandle, Atoms._MOTIF_WM_HINTS, Atoms._MOTIF_WM_HINTS, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(Motif.data()),
                    static_cast<int>(Motif.size()));
}

// The server's clock now, read from the notice of a property change of our own: what a window
// manager's focus rules compare the dialog's opening against.
Time TX11DialogWindow::ServerTime() {
    Display* Server = FConnection.Handle();
    // An append of no elements changes no value but still brings a PropertyNotify, which the
    // constructor's PropertyChangeMask selects. Without that mask XIfEvent would wait for ever.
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

void TX11DialogWindow::Show() {
    Display* Server = FConnection.Handle();
    FOpenedAt = ServerTime();
    // Xlib expects a long for each format 32 element, and Time is an unsigned long, so FOpenedAt
    // can be passed as it is.
    XChangeProperty(Server, FHandle, FConnection.Atoms()._NET_WM_USER_TIME, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&FOpenedAt), 1);
    Window Focus = None;
    int RevertTo = 0;
    // The focus is read before mapping, while it is still with whoever had it before the dialog.
    // PointerRoot names no window and counts as None.
    XGetInputFocus(Server, &Focus, &RevertTo);
    FFocusBefore = Focus != PointerRoot ? Focus : None;
    XMapWindow(Server, FHandle);
}

// With no window manager to give it the keyboard, the dialog takes it itself; under one it asks.
void TX11DialogWindow::Mapped() {
    Display* Server = FConnection.Handle();
    if (!FWindowManager) {
        // Only a viewable window can be given the focus, so this cannot move to Show, where the
        // map has merely been requested.
        XSetInputFocus(Server, FHandle, RevertToParent, CurrentTime);
        FTookFocus = true;
        return;
    }
    XEvent Request{};
    Request.xclient.type = ClientMessage;
    Request.xclient.window = FHandle;
    Request.xclient.message_type = FConnection.Atoms()._NET_ACTIVE_WINDOW;
    Request.xclient.format = 32;
    Request.xclient.data.l[0] = 1; // asked by an application
    Request.xclient.data.l[1] = static_cast<long>(FOpenedAt);
    Request.xclient.data.l[2] = static_cast<long>(FOwner);
    // Sent to the root with these two masks, the message reaches the window manager, which selects
    // them there. It may weigh FOpenedAt against later user activity and refuse.
    XSendEvent(Server, FConnection.Root(), False, SubstructureNotifyMask | SubstructureRedirectMask,
               &Request);
}

void TX11DialogWindow::TakeFocus(Time At) {
    // With the offer's time instead of CurrentTime, a late answer cannot pull the focus from a
    // window that got it in the meantime.
    XSetInputFocus(FConnection.Handle(), FHandle, RevertToParent, At);
}

void TX11DialogWindow::FillSpans(TColor Color, std::span<const TRowSpan> Spans) {
    Display* Server = FConnection.Handle();
    XSetForeground(Server, FContext, FConnection.PixelOf(Color));
    for (const TRowSpan& Span : Spans) {
        // Last belongs to the span, hence the 1: from 10 to 14 is 5 pixels.
        XFillRectangle(Server, FBuffer, FContext, Span.First, Span.Y,
                       static_cast<unsigned>(Span.Last - Span.First + 1), 1);
    }
}

void TX11DialogWindow::DrawImage(const TPixelSurface& Image, int Left, int Top) {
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
    // The pixels are copied out during this call, so the caller may reuse them as soon as
    // DrawImage returns.
    XPutImage(Server, FBuffer, FContext, Picture, 0, 0, Left, Top,
              static_cast<unsigned>(Image.Width), static_cast<unsigned>(Image.Height));
    // The pixels are the caller's: the image must not free them.
    Picture->data = nullptr;
    XDestroyImage(Picture);
}

void TX11DialogWindow::Present() {
    XCopyArea(FConnection.Handle(), FBuffer, FHandle, FContext, 0, 0, static_cast<unsigned>(FWidth),
              static_cast<unsigned>(FHeight), 0, 0);
}
