/*
 * Shows a modal message box as its own X window, on a connection shared with the caller's windows,
 * and returns how and when it was closed. RunMessageBox opens the font, builds the box and runs
 * its loop until a key, the button, the window manager, the interrupt descriptor or the loss of
 * the window ends it. Key events reach the box whichever window they were sent to, and events of
 * other windows are handed to the caller's Forward. Input changes FInput and FFocused, and Paint
 * draws the box afresh from those and the fixed layout. The window must exist before the server's
 * time can be read, and its properties are set before it is mapped.
 */
#include "platform/x11/MessageBoxWindow.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/MessageBoxLayout.h"

namespace {

// In points, so the size follows the resolution: 10 points are about 13.3 pixels at 96 dpi and
// 26.7 at 192.
constexpr double FontPoints = 10;
// Where no window manager frames the box, its own border sets it apart from the window under it.
constexpr TColor BorderColor{128, 128, 128};
// The resolution a logical pixel is a device pixel at.
constexpr double LogicalDpi = 96;

// Events handled in one go before the interrupt is looked at again.
constexpr int EventBatch = 256;

// The values index both the name list and FAtoms in TBoxAtoms, so a new entry goes at the same
// place in both lists, before AtomCount.
enum TAtom : std::size_t {
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    WM_TAKE_FOCUS,
    _NET_WM_PING,
    _NET_WM_NAME,
    UTF8_STRING,
    _NET_WM_WINDOW_TYPE,
    _NET_WM_WINDOW_TYPE_DIALOG,
    _NET_WM_STATE,
    _NET_WM_STATE_MODAL,
    _NET_WM_PID,
    _NET_WM_USER_TIME,
    _NET_ACTIVE_WINDOW,
    _NET_SUPPORTING_WM_CHECK,
    _MOTIF_WM_HINTS,
    AtomCount
};

// The atoms of a dialog, on top of those the connection knows.
class TBoxAtoms {
public:
    explicit TBoxAtoms(Display* Connection) {
        std::array Names{"WM_PROTOCOLS",        "WM_DELETE_WINDOW",
                         "WM_TAKE_FOCUS",       "_NET_WM_PING",
                         "_NET_WM_NAME",        "UTF8_STRING",
                         "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG",
                         "_NET_WM_STATE",       "_NET_WM_STATE_MODAL",
                         "_NET_WM_PID",         "_NET_WM_USER_TIME",
                         "_NET_ACTIVE_WINDOW",  "_NET_SUPPORTING_WM_CHECK",
                         "_MOTIF_WM_HINTS"};
        // Only the counts are compared: an entry missing from one list stops the build, but the
        // order has to be kept by hand.
        static_assert(Names.size() == AtomCount);
        // One round trip fetches all the atoms. False makes the server create those it does not
        // know yet, so none comes back as None for being new.
        XInternAtoms(Connection, const_cast<char**>(Names.data()), AtomCount, False, FAtoms.data());
    }
    Atom operator[](TAtom Name) const { return FAtoms[Name]; }

private:
    std::array<Atom, AtomCount> FAtoms{};
};

// The desktop's sans-serif font; fontconfig starts with the first box that asks for it.
XftFont* OpenFont(Display* Connection, int Dpi) {
    FcPattern* Pattern = FcPatternCreate();
    FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddDouble(Pattern, FC_SIZE, FontPoints);
    FcPatternAddDouble(Pattern, FC_DPI, static_cast<double>(Dpi));
    FcResult Result = FcResultNoMatch;
    FcPattern* Match = XftFontMatch(Connection, DefaultScreen(Connection), Pattern, &Result);
    // The match is a pattern of its own, so the request can go whether or not a font was found.
    FcPatternDestroy(Pattern);
    if (Match == nullptr) {
        return nullptr;
    }
    XftFont* Face = XftFontOpenPattern(Connection, Match);
    if (Face == nullptr) {
        // An opened font owns its pattern and frees it on closing; only a failed opening leaves
        // the pattern to us.
        FcPatternDestroy(Match);
    }
    return Face;
}

// Lists the keycodes the server holds to be down at this moment, which may be ahead of the key
// events still queued.
std::vector<unsigned> KeysDown(Display* Connection) {
    std::array<char, 32> Map{};
    XQueryKeymap(Connection, Map.data());
    std::vector<unsigned> Keys;
    for (unsigned Key = 0; Key < 256; ++Key) {
        // The map has one bit per keycode, the lowest bit first: key 38 is bit 6 of byte 4. The
        // cast keeps a byte above 127 from being shifted as a negative number.
        if ((static_cast<unsigned char>(Map[Key / 8]) >> (Key % 8) & 1u) != 0) {
            Keys.push_back(Key);
        }
    }
    return Keys;
}

// Reads a property holding a single window, and gives nothing if it is absent, of another type or
// empty.
std::optional<Window> WindowProperty(Display* Connection, Window Holder, Atom Property) {
    Atom Type = None;
    int Format = 0;
    unsigned long Count = 0;
    unsigned long After = 0;
    unsigned char* Data = nullptr;
    std::optional<Window> Value;
    if (XGetWindowProperty(Connection, Holder, Property, 0, 1, False, XA_WINDOW, &Type, &Format,
                           &Count, &After, &Data) == Success &&
        Type == XA_WINDOW && Format == 32 && Count == 1) {
        // Xlib hands 32-bit items back as an array of longs, even where a long has 64 bits, so the
        // item is read as a Window, which is as wide.
        Value = reinterpret_cast<Window*>(Data)[0];
    }
    // Data may be allocated even when the value was not accepted, so freeing it does not depend on
    // the test above.
    if (Data != nullptr) {
        XFree(Data);
    }
    return Value;
}

// An EWMH window manager says so on the root window and on a window of its own.
bool WindowManagerRuns(Display* Connection, const TBoxAtoms& Atoms) {
    const std::optional<Window> Check =
        WindowProperty(Connection, DefaultRootWindow(Connection), Atoms[_NET_SUPPORTING_WM_CHECK]);
    // The window named on the root must name itself in the same property. Check holds a value
    // here, so an unreadable second property compares as different.
    return Check && WindowProperty(Connection, *Check, Atoms[_NET_SUPPORTING_WM_CHECK]) == Check;
}

// The area the box is centred on: Owner's, or the screen's.
TRect AreaOf(Display* Connection, Window Owner) {
    const int ScreenNumber = DefaultScreen(Connection);
    TRect Area{0, 0, DisplayWidth(Connection, ScreenNumber),
               DisplayHeight(Connection, ScreenNumber)};
    XWindowAttributes Attributes;
    Window Child = None;
    int X = 0;
    int Y = 0;
    // The attributes place a window relative to its parent, which may be a window manager's frame,
    // so the corner is translated to root coordinates. If either call fails, Area stays the whole
    // screen.
    if (Owner != None && XGetWindowAttributes(Connection, Owner, &Attributes) != 0 &&
        XTranslateCoordinates(Connection, Owner, DefaultRootWindow(Connection), 0, 0, &X, &Y,
                              &Child) != 0) {
        Area = {X, Y, X + Attributes.width, Y + Attributes.height};
    }
    return Area;
}

// Owns the box's window, its off-screen buffer and the colours allocated for it; the connection
// and the font are borrowed and must outlive it. One object serves one showing: the constructor
// maps the window, Run waits for the answer, and the destructor gives back the focus if the box
// took it.
class TMessageBoxWindow {
public:
    TMessageBoxWindow(Display* Connection, Window Owner, XftFont* Face, double Scale,
                      std::string_view Text, std::string_view Caption);
    ~TMessageBoxWindow();
    TMessageBoxWindow(const TMessageBoxWindow&) = delete;
    TMessageBoxWindow& operator=(const TMessageBoxWindow&) = delete;

    TMessageBoxResult Run(int InterruptFd, const std::function<void(XEvent&)>& Forward);

private:
    void SetProperties(std::string_view Caption);
    Time ServerTime();
    void Handle(XEvent& Event);
    void HandleMessage(const XClientMessageEvent& Message);
    void Mapped();
    void Paint();
    void Close(int Result, Time At);
    bool OnButton(int X, int Y) const;
    const XftColor& Color(TColor Wanted);

    Display* FConnection;
    Window FOwner;
    XftFont* FFont;
    // Declared before FWindowManager, whose initialiser reads it: members are built in the order
    // they are declared.
    TBoxAtoms FAtoms;
    TMessageBoxLayout FLayout;
    bool FWindowManager;
    Visual* FVisual;
    Colormap FColormap;
    // The colours allocated so far, each looked up by the one wanted and freed in the destructor.
    std::vector<std::pair<TColor, XftColor>> FColors;
    Window FWindow = None;
    Pixmap FBuffer = None;
    XftDraw* FDraw = nullptr;
    GC FCopy = nullptr;
    // The server's time just before mapping. It also serves as the closing time when no event with
    // a time of its own closes the box.
    Time FOpenedAt = CurrentTime;
    // Starts with the keys already down when the box is made, so a key held since before then is
    // known to it.
    TMessageBoxInput FInput;
    bool FFocused = false;
    // Set only where the box took the keyboard without a window manager; only then does the
    // destructor give it back.
    bool FTookFocus = false;
    Window FFocusBefore = None;
    bool FDone = false;
    TMessageBoxResult FResult;
};

// The initialisers measure the text and settle the layout first, because the window is created at
// its final size. The body then makes the window, the buffer and the properties, and maps the
// window last.
TMessageBoxWindow::TMessageBoxWindow(Display* Connection, Window Owner, XftFont* Face, double Scale,
                                     std::string_view Text, std::string_view Caption)
    : FConnection(Connection), FOwner(Owner), FFont(Face), FAtoms(Connection),
      FLayout(LayOutMessageBox(
          Text, {Face->ascent, Face->descent, Face->height},
          [Connection, Face](std::string_view Line) {
              XGlyphInfo Extents{};
              XftTextExtentsUtf8(Connection, Face, reinterpret_cast<const FcChar8*>(Line.data()),
                                 static_cast<int>(Line.size()), &Extents);
              // The advance rather than the width of the ink, so that spaces at the ends of a line
              // count as well.
              return static_cast<int>(Extents.xOff);
          },
          Scale)),
      FWindowManager(WindowManagerRuns(Connection, FAtoms)),
      FVisual(DefaultVisual(Connection, DefaultScreen(Connection))),
      FColormap(DefaultColormap(Connection, DefaultScreen(Connection))),
      FInput(KeysDown(Connection)) {
    const TRect Area = AreaOf(Connection, Owner);
    const int ScreenNumber = DefaultScreen(Connection);
    // On an area from 0 to 1920 a box 300 wide starts at 810. Over an owner 400 wide at -200 it
    // would start at -150, and is moved to 0 so that its left edge stays on the screen.
    const int X = std::max(0, Area.Left + (Area.Width() - FLayout.Width) / 2);
    const int Y = std::max(0, Area.Top + (Area.Height() - FLayout.Height) / 2);
    XSetWindowAttributes Attributes{};
    Attributes.background_pixel = Color(clBtnFace).pixel;
    Attributes.border_pixel = Color(BorderColor).pixel;
    // Motion is reported only while the first button is held, which is all that tracking a press
    // needs. PropertyChangeMask is what ServerTime relies on: without it the notice it waits for
    // would not come.
    Attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | Button1MotionMask | StructureNotifyMask |
                            FocusChangeMask | PropertyChangeMask;
    FWindow = XCreateWindow(Connection, RootWindow(Connection, ScreenNumber), X, Y,
                            static_cast<unsigned>(FLayout.Width),
                            static_cast<unsigned>(FLayout.Height), 1, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &Attributes);
    // The buffer has the depth of the root, which the window copies from its parent; XCopyArea
    // demands equal depths.
    FBuffer = XCreatePixmap(Connection, FWindow, static_cast<unsigned>(FLayout.Width),
                            static_cast<unsigned>(FLayout.Height),
                            static_cast<unsigned>(DefaultDepth(Connection, ScreenNumber)));
    FDraw = XftDrawCreate(Connection, FBuffer, FVisual, FColormap);
    FCopy = XCreateGC(Connection, FWindow, 0, nullptr);
    SetProperties(Caption);
    FOpenedAt = ServerTime();
    // Puts the real time in the property ServerTime touched, before mapping, so that a window
    // manager can read it when the box appears.
    XChangeProperty(Connection, FWindow, FAtoms[_NET_WM_USER_TIME], XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&FOpenedAt), 1);
    Window Focus = None;
    int RevertTo = 0;
    XGetInputFocus(Connection, &Focus, &RevertTo);
    // PointerRoot is a mode and not a window to return to, so it is kept as None and the
    // destructor falls back on the owner.
    FFocusBefore = Focus != PointerRoot ? Focus : None;
    XMapWindow(Connection, FWindow);
}

TMessageBoxWindow::~TMessageBoxWindow() {
    // Done while the box still exists: destroying a window that has the focus makes the server
    // move the focus by itself.
    if (FTookFocus) {
        const Window Back = FFocusBefore != None ? FFocusBefore : FOwner;
        if (Back != None) {
            XSetInputFocus(FConnection, Back, RevertToParent, CurrentTime);
        }
    }
    // The draw object refers to the pixmap, so it goes first.
    XftDrawDestroy(FDraw);
    XFreeGC(FConnection, FCopy);
    XFreePixmap(FConnection, FBuffer);
    // The handle is None once a DestroyNotify came, and the window must not be destroyed again.
    if (FWindow != None) {
        XDestroyWindow(FConnection, FWindow);
    }
    for (auto& [Wanted, Allocated] : FColors) {
        XftColorFree(FConnection, FVisual, FColormap, &Allocated);
    }
    // Without this the requests could wait in Xlib's buffer, and the box stay on the screen, until
    // the connection is next used.
    XFlush(FConnection);
}

void TMessageBoxWindow::SetProperties(std::string_view Caption) {
    const std::string Title = ValidUtf8(Caption);
    XSizeHints* Size = XAllocSizeHints();
    // Equal smallest and largest sizes ask the window manager for a fixed size. PPosition marks
    // the position as the program's choice, not the user's.
    Size->flags = PPosition | PMinSize | PMaxSize;
    Size->min_width = Size->max_width = FLayout.Width;
    Size->min_height = Size->max_height = FLayout.Height;
    XWMHints* Hints = XAllocWMHints();
    Hints->flags = InputHint | StateHint;
    // An input hint of True together with WM_TAKE_FOCUS below lets the window manager set the
    // focus itself or ask the box to; HandleMessage answers the second.
    Hints->input = True;
    Hints->initial_state = NormalState;
    if (FOwner != None) {
        Hints->flags |= WindowGroupHint;
        Hints->window_group = FOwner;
    }
    XClassHint* Class = XAllocClassHint();
    Class->res_name = const_cast<char*>("pimzel");
    Class->res_class = const_cast<char*>("pimzel");
    Xutf8SetWMProperties(FConnection, FWindow, Title.c_str(), Title.c_str(), nullptr, 0, Size,
                         Hints, Class);
    // XFree releases only the structure. The strings it points to are literals, which the call
    // above merely read.
    XFree(Class);
    XFree(Hints);
    XFree(Size);

    XChangeProperty(FConnection, FWindow, FAtoms[_NET_WM_NAME], FAtoms[UTF8_STRING], 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(Title.data()),
                    static_cast<int>(Title.size()));
    if (FOwner != None) {
        XSetTransientForHint(FConnection, FWindow, FOwner);
    }
    const Atom Type = FAtoms[_NET_WM_WINDOW_TYPE_DIALOG];
    XChangeProperty(FConnection, FWindow, FAtoms[_NET_WM_WINDOW_TYPE], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Type), 1);
    const Atom State = FAtoms[_NET_WM_STATE_MODAL];
    XChangeProperty(FConnection, FWindow, FAtoms[_NET_WM_STATE], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&State), 1);
    // A long and not a pid_t, because Xlib reads data of format 32 as an array of longs; a
    // narrower variable would be read past its end on 64-bit systems.
    const long Pid = getpid();
    XChangeProperty(FConnection, FWindow, FAtoms[_NET_WM_PID], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Pid), 1);
    // Each protocol announced here has its branch in HandleMessage; one added without a branch
    // would be promised and left unanswered.
    std::array<Atom, 3> Protocols{FAtoms[WM_DELETE_WINDOW], FAtoms[WM_TAKE_FOCUS],
                                  FAtoms[_NET_WM_PING]};
    XSetWMProtocols(FConnection, FWindow, Protocols.data(), static_cast<int>(Protocols.size()));
    // A title and a close button: a box of fixed size is neither maximised nor minimised.
    enum : long { MoveFunction = 4, CloseFunction = 32 };
    enum : long { BorderDecoration = 2, TitleDecoration = 8, MenuDecoration = 16 };
    // The first item says that the next two are filled in, so the array is {3, 36, 26, 0, 0}:
    // functions 4 | 32, then decorations 2 | 8 | 16.
    const std::array<long, 5> Motif{1 | 2, MoveFunction | CloseFunction,
                                    BorderDecoration | TitleDecoration | MenuDecoration, 0, 0};
    XChangeProperty(FConnection, FWindow, FAtoms[_MOTIF_WM_HINTS], FAtoms[_MOTIF_WM_HINTS], 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(Motif.data()),
                    static_cast<int>(Motif.size()));
}

// The server's clock now, read from the notice of a property change of our own: what a
// window manager's focus rules compare the box's opening against.
Time TMessageBoxWindow::ServerTime() {
    // Appending nothing leaves the value as it is but still makes the server send a PropertyNotify
    // carrying its time.
    XChangeProperty(FConnection, FWindow, FAtoms[_NET_WM_USER_TIME], XA_CARDINAL, 32,
                    PropModeAppend, nullptr, 0);
    XEvent Event;
    // Blocks until the notice comes and takes out that event alone; events of any window queued
    // before it stay in order for Run.
    XIfEvent(
        FConnection, &Event,
        [](Display*, XEvent* Candidate, XPointer Box) {
            return static_cast<Bool>(Candidate->type == PropertyNotify &&
                                     Candidate->xproperty.window ==
                                         *reinterpret_cast<Window*>(Box));
        },
        reinterpret_cast<XPointer>(&FWindow));
    return Event.xproperty.time;
}

// Handles events in batches and sleeps in between on the connection and InterruptFd, until Close
// sets FDone. Key events for other windows are both handled here and forwarded, so the caller's
// view of the keyboard stays complete too.
TMessageBoxResult TMessageBoxWindow::Run(int InterruptFd,
                                         const std::function<void(XEvent&)>& Forward) {
    // An interrupt or a destroyed window brings no time of its own, so the opening time stands in
    // unless an event replaces it.
    FResult.ClosedAt = static_cast<TEventTime>(FOpenedAt);
    while (!FDone) {
        int Handled = 0;
        // XPending also sends buffered requests and counts events Xlib has already read. Sleeping
        // in poll before it says zero could leave such events waiting, as the socket would show
        // nothing new.
        for (; Handled < EventBatch && !FDone && XPending(FConnection) > 0; ++Handled) {
            XEvent Event;
            XNextEvent(FConnection, &Event);
            if (Event.xany.window == FWindow || Event.type == KeyPress ||
                Event.type == KeyRelease) {
                Handle(Event);
            }
            if (Event.xany.window != FWindow) {
                Forward(Event);
            }
        }
        if (FDone) {
            break;
        }
        std::array<pollfd, 2> Watched{pollfd{ConnectionNumber(FConnection), POLLIN, 0},
                                      pollfd{InterruptFd, POLLIN, 0}};
        // A full batch may leave events queued, so poll only looks at the descriptors and returns.
        // With fewer than 256 handled the queue was empty, and it may sleep.
        const int Timeout = Handled == EventBatch ? 0 : -1;
        // The descriptor is tested but not read, so whoever owns it still finds it readable. A
        // poll broken off by a signal returns -1 and simply leads to another round.
        if (poll(Watched.data(), Watched.size(), Timeout) > 0 &&
            (Watched[1].revents & POLLIN) != 0) {
            Close(0, FResult.ClosedAt);
        }
    }
    return FResult;
}

void TMessageBoxWindow::Handle(XEvent& Event) {
    const bool ForBox = Event.xany.window == FWindow;
    switch (Event.type) {
    case Expose:
        // Count says how many Expose events are still to follow; one painting at the last of them
        // covers all, since Paint draws the whole box.
        if (Event.xexpose.count == 0) {
            Paint();
        }
        break;
    case KeyPress: {
        // Index 0 is the key's symbol without modifiers, so Shift or Caps Lock does not change
        // which keys close the box.
        const KeySym Symbol = XLookupKeysym(&Event.xkey, 0);
        const bool Closes = Symbol == XK_Return || Symbol == XK_KP_Enter || Symbol == XK_space ||
                            Symbol == XK_Escape;
        // Keys pressed for other windows count too: their repeats must not close the box.
        if (FInput.KeyPressed(Event.xkey.keycode, Closes && ForBox)) {
            Close(IDOK, Event.xkey.time);
        }
        break;
    }
    case KeyRelease:
        FInput.KeyReleased(Event.xkey.keycode);
        break;
    case ButtonPress:
        if (Event.xbutton.button == Button1) {
            FInput.PointerPressed(OnButton(Event.xbutton.x, Event.xbutton.y));
            Paint();
        }
        break;
    case MotionNotify: {
        const bool Pressed = FInput.ButtonLooksPressed();
        FInput.PointerMoved(OnButton(Event.xmotion.x, Event.xmotion.y));
        // Motion events come in great numbers; only crossing the button's edge changes its look.
        if (FInput.ButtonLooksPressed() != Pressed) {
            Paint();
        }
        break;
    }
    case ButtonRelease:
        if (Event.xbutton.button == Button1) {
            if (FInput.PointerReleased(OnButton(Event.xbutton.x, Event.xbutton.y))) {
                Close(IDOK, Event.xbutton.time);
            }
            // Painting after Close is still valid, as the window lives until the destructor, and
            // it shows the button let go when the release fell outside it.
            Paint();
        }
        break;
    case FocusIn:
    case FocusOut:
        // These two details tell of the pointer's place or of a move to or from a child window,
        // not of the box gaining or losing the keyboard.
        if (Event.xfocus.detail != NotifyPointer && Event.xfocus.detail != NotifyInferior) {
            FFocused = Event.type == FocusIn;
            if (FFocused) {
                // Keys let go while another window had the keyboard are not down any more.
                FInput.KeysDownAre(KeysDown(FConnection));
            }
            Paint();
        }
        break;
    case ClientMessage:
        HandleMessage(Event.xclient);
        break;
    case MapNotify:
        Mapped();
        break;
    case DestroyNotify:
        if (Event.xdestroywindow.window == FWindow) {
            // The window was destroyed by another hand. Clearing the handle keeps Paint and the
            // destructor from using it.
            FWindow = None;
            Close(0, FResult.ClosedAt);
        }
        break;
    default:
        break;
    }
}

void TMessageBoxWindow::HandleMessage(const XClientMessageEvent& Message) {
    // Only format 32 fills data.l, which is read below.
    if (Message.message_type != FAtoms[WM_PROTOCOLS] || Message.format != 32) {
        return;
    }
    const auto Protocol = static_cast<Atom>(Message.data.l[0]);
    const auto At = static_cast<Time>(Message.data.l[1]);
    if (Protocol == FAtoms[WM_DELETE_WINDOW]) {
        // The title bar's close button counts as OK, the one answer the box has.
        Close(IDOK, At);
    } else if (Protocol == FAtoms[WM_TAKE_FOCUS]) {
        // Uses the time from the message, so that a request that has been overtaken by a later
        // focus change is ignored by the server.
        XSetInputFocus(FConnection, FWindow, RevertToParent, At);
    } else if (Protocol == FAtoms[_NET_WM_PING]) {
        XEvent Reply{};
        // The answer to a ping is the same message sent back, with nothing but the window changed
        // to the root.
        Reply.xclient = Message;
        Reply.xclient.window = DefaultRootWindow(FConnection);
        XSendEvent(FConnection, Reply.xclient.window, False,
                   SubstructureNotifyMask | SubstructureRedirectMask, &Reply);
    }
}

// With no window manager to give it the keyboard, the box takes it itself; under one it asks.
void TMessageBoxWindow::Mapped() {
    // Runs on MapNotify because the server refuses the focus to a window that is not viewable.
    if (!FWindowManager) {
        XSetInputFocus(FConnection, FWindow, RevertToParent, CurrentTime);
        FTookFocus = true;
        return;
    }
    XEvent Request{};
    Request.xclient.type = ClientMessage;
    Request.xclient.window = FWindow;
    Request.xclient.message_type = FAtoms[_NET_ACTIVE_WINDOW];
    Request.xclient.format = 32;
    Request.xclient.data.l[0] = 1; // asked by an application
    Request.xclient.data.l[1] = static_cast<long>(FOpenedAt);
    Request.xclient.data.l[2] = static_cast<long>(FOwner);
    // Sent to the root with these masks, the request reaches the client that manages its children,
    // the window manager.
    XSendEvent(FConnection, DefaultRootWindow(FConnection), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &Request);
}

// Composes the whole box in the pixmap and copies it over in one request, so no half-drawn state
// shows on the screen. Fills come before texts, which would otherwise be covered.
void TMessageBoxWindow::Paint() {
    if (FWindow == None) {
        return;
    }
    XftDrawRect(FDraw, &Color(clBtnFace), 0, 0, static_cast<unsigned>(FLayout.Width),
                static_cast<unsigned>(FLayout.Height));
    const TMessageBoxScene Scene = PaintMessageBox(FLayout, FInput.ButtonLooksPressed(), FFocused);
    for (const TBoxFill& Fill : Scene.Fills) {
        if (!Fill.Rect.IsEmpty()) {
            XftDrawRect(FDraw, &Color(Fill.Color), Fill.Rect.Left, Fill.Rect.Top,
                        static_cast<unsigned>(Fill.Rect.Width()),
                        static_cast<unsigned>(Fill.Rect.Height()));
        }
    }
    for (const TBoxText& Text : Scene.Texts) {
        XftDrawStringUtf8(FDraw, &Color(Text.Color), FFont, Text.X, Text.Baseline,
                          reinterpret_cast<const FcChar8*>(Text.Text.data()),
                          static_cast<int>(Text.Text.size()));
    }
    XCopyArea(FConnection, FBuffer, FWindow, FCopy, 0, 0, static_cast<unsigned>(FLayout.Width),
              static_cast<unsigned>(FLayout.Height), 0, 0);
}

// Only records the outcome; Run sees FDone and returns, and the window goes in the destructor. A
// later call replaces the result of an earlier one.
void TMessageBoxWindow::Close(int Result, Time At) {
    FDone = true;
    FResult = {Result, static_cast<TEventTime>(At)};
}

bool TMessageBoxWindow::OnButton(int X, int Y) const {
    const TRect& Button = FLayout.Button;
    // The right and bottom edges lie outside: a button from 100 to 175 takes 174 but not 175.
    return X >= Button.Left && X < Button.Right && Y >= Button.Top && Y < Button.Bottom;
}

// Allocates a colour on its first use and finds it in FColors after that. The reference points
// into a vector that may move when a colour is added, so callers use it at once and do not keep it
// across another call.
const XftColor& TMessageBoxWindow::Color(TColor Wanted) {
    for (const auto& [Known, Allocated] : FColors) {
        if (Known == Wanted) {
            return Allocated;
        }
    }
    const auto Channel = [](std::uint8_t Value) {
        // Spreads 8 bits over 16 so that both ends match: 0 stays 0, 128 becomes 32896 and 255
        // becomes 65535.
        return static_cast<unsigned short>(Value * 257);
    };
    const XRenderColor Render{Channel(Wanted.R), Channel(Wanted.G), Channel(Wanted.B), 0xFFFF};
    XftColor Allocated{};
    XftColorAllocValue(FConnection, FVisual, FColormap, &Render, &Allocated);
    return FColors.emplace_back(Wanted, Allocated).second;
}

} // namespace

// Blocks until the box is closed. Without a usable font no window is made, and the message goes to
// stderr instead.
TMessageBoxResult RunMessageBox(const TX11Connection& Connection, Window Owner,
                                std::string_view Text, std::string_view Caption, int InterruptFd,
                                const std::function<void(XEvent&)>& Forward) {
    Display* Server = Connection.Handle();
    const int Dpi = Connection.Dpi();
    XftFont* Face = OpenFont(Server, Dpi);
    if (Face == nullptr) {
        return WriteMessageToStderr(Text, Caption);
    }
    // A held key then repeats as presses without releases between them, so the box's record of
    // keys down can tell a repeat from a new press. The setting holds for the whole connection and
    // is not undone afterwards.
    XkbSetDetectableAutoRepeat(Server, True, nullptr);
    TMessageBoxResult Result;
    {
        // At 144 dpi the scale is 1.5. The inner block ends the box before the font it draws with
        // is closed.
        TMessageBoxWindow Box(Server, Owner, Face, Dpi / LogicalDpi, Text, Caption);
        Result = Box.Run(InterruptFd, Forward);
    }
    XftFontClose(Server, Face);
    return Result;
}

// Passes everything on to RunMessageBox and hands the outcome back through Result instead of
// returning it.
void PimzelRunX11MessageBoxV1(const TX11Connection& Connection, Window Owner, std::string_view Text,
                              std::string_view Caption, int InterruptFd,
                              const std::function<void(XEvent&)>& Forward,
                              TMessageBoxResult& Result) {
    Result = RunMessageBox(Connection, Owner, Text, Caption, InterruptFd, Forward);
}
