/*
 * Turns what the X server sends into the layer's window events and puts the program to sleep when
 * there is nothing to do. Take empties the connection into the caller's batch; Translate either
 * fills one event or deals with the message on the spot, passing it to the window, dialog or
 * keyboard it concerns. Wait is the counterpart, called once Take has nothing left: it sends out
 * what is buffered, then sleeps until the server, a quit signal or an overdue map request needs
 * attention. The lists of windows and dialogs belong to the backend and are looked up by handle
 * for each event.
 */
#include "platform/x11/EventLoop.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>

#include "platform/x11/Monitors.h"

namespace {

// X's buttons: 1 left, 2 middle, 3 right, 4 to 7 the wheel (not presses: ignored), 8 and 9 the
// side buttons.
std::optional<TMouseButton> ButtonFor(unsigned Button) {
    switch (Button) {
    case Button1:
        return mbLeft;
    case Button2:
        return mbMiddle;
    case Button3:
        return mbRight;
    case 8:
        return mbExtra1;
    case 9:
        return mbExtra2;
    default:
        return std::nullopt;
    }
}

TShiftStateItem HeldFor(TMouseButton Button) {
    switch (Button) {
    case mbRight:
        return ssRight;
    case mbMiddle:
        return ssMiddle;
    default:
        return ssLeft;
    }
}

} // namespace

TX11EventLoop::TX11EventLoop(const TX11Connection& Connection, const TX11Windows& Windows,
                             const TX11Dialogs& Dialogs)
    : FConnection(Connection), FWindows(Windows), FDialogs(Dialogs), FKeyboard(Connection.Handle()),
      // The screen may grow, shrink or gain monitors while the program runs.
      FMonitorEvents(SelectMonitorChanges(Connection.Handle())) {}

// Returns how many entries of Batch were filled. Batch must have room for at least one, since a
// pending quit is written before the size is looked at; it comes ahead of whatever the server
// sent.
std::size_t TX11EventLoop::Take(std::span<TWindowEvent> Batch) {
    std::size_t Count = 0;
    if (FQuitSignals.Take()) {
        Batch[Count++] = {.Kind = TWindowEventKind::Quit};
    }
    Display* Server = FConnection.Handle();
    // Reads what the socket holds without waiting; the batch's bound keeps the handling of a
    // flood in steps, each followed by a flush of what it drew.
    while (Count < Batch.size() && XEventsQueued(Server, QueuedAfterReading) > 0) {
        XEvent Event;
        XNextEvent(Server, &Event);
        // Translate writes to the first free slot, which counts only if it returns true. Of a
        // motion, an Expose and a key press, the motion takes slot 0 and the key slot 1.
        if (Translate(Event, Batch[Count])) {
            ++Count;
        }
    }
    // One change of the screen comes as several events; the windows follow once, after all.
    if (std::exchange(FMonitorsChanged, false)) {
        for (TX11Window* Each : FWindows) {
            Each->MonitorsChanged();
        }
    }
    return Count;
}

void TX11EventLoop::Wait() {
    Display* Server = FConnection.Handle();
    // poll knows nothing of Xlib's output buffer: without the flush, requests could sit there
    // unsent while we sleep.
    XFlush(Server);
    // Events Xlib has already read no longer make the socket readable, so poll would sleep on top
    // of them.
    if (XEventsQueued(Server, QueuedAlready) > 0) {
        return;
    }
    // The earliest moment at which a window wants its map request repeated; empty if none waits
    // for one.
    std::optional<std::chrono::steady_clock::time_point> Due;
    for (const TX11Window* Each : FWindows) {
        if (const auto At = Each->MapDueAt(); At && (!Due || *At < *Due)) {
            Due = At;
        }
    }
    int Timeout = -1; // none: nothing is due while nothing happens
    if (Due) {
        // Rounded up, so that 2.3 ms left sleeps 3: rounded down, poll would wake before the
        // moment and the loop would spin until it came. A moment already past gives 0, as a
        // negative timeout would mean no limit.
        const auto Left =
            std::chrono::ceil<std::chrono::milliseconds>(*Due - std::chrono::steady_clock::now());
        Timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, Left.count()));
    }
    std::array<pollfd, 2> Sources{
        {{ConnectionNumber(Server), POLLIN, 0}, {FQuitSignals.Fd(), POLLIN, 0}}};
    // Only the quit descriptor is drained here; the server's data stays in its socket for Take to
    // read.
    if (poll(Sources.data(), Sources.size(), Timeout) > 0 && (Sources[1].revents & POLLIN) != 0) {
        FQuitSignals.Drain();
    }
    // Goes by the clock and not by poll's result, so a request that fell due while an event woke
    // us is repeated too.
    AskAgainForDueMaps();
}

void TX11EventLoop::AskAgainForDueMaps() {
    const auto Now = std::chrono::steady_clock::now();
    for (TX11Window* Each : FWindows) {
        if (const auto At = Each->MapDueAt(); At && *At <= Now) {
            Each->AskToMapAgain();
        }
    }
}

// Null for a handle that is not in the list, such as a dialog's: callers must check.
TX11Window* TX11EventLoop::Find(Window Handle) const {
    const auto Found =
        std::find_if(FWindows.begin(), FWindows.end(),
                     [Handle](const TX11Window* Each) { return Each->Handle() == Handle; });
    return Found != FWindows.end() ? *Found : nullptr;
}

TX11DialogWindow* TX11EventLoop::FindDialog(Window Handle) const {
    const auto Found =
        std::find_if(FDialogs.begin(), FDialogs.end(),
                     [Handle](const TX11DialogWindow* Each) { return Each->Handle() == Handle; });
    return Found != FDialogs.end() ? *Found : nullptr;
}

// Pixels of the server to the window's logical ones. Dialogs are not in FWindows, so their
// coordinates pass through unchanged.
std::pair<int, int> TX11EventLoop::Logical(Window Handle, int X, int Y) const {
    const TX11Window* Target = Find(Handle);
    return Target != nullptr ? std::pair{Target->ToLogical(X), Target->ToLogical(Y)}
                             : std::pair{X, Y};
}

// A template because motion and crossing events are separate Xlib structs that share the field
// names used here.
template <class PointerEvent>
TWindowEvent TX11EventLoop::PointerMovedTo(const PointerEvent& Event) const {
    const auto [X, Y] = Logical(Event.window, Event.x, Event.y);
    return {.Kind = TWindowEventKind::MouseMove,
            .Window = static_cast<TWindowId>(Event.window),
            .Time = static_cast<TEventTime>(Event.time),
            .Shift = FKeyboard.Shift(Event.state),
            .X = X,
            .Y = Y};
}

// True if Out holds an event for the program; false if the message was handled here or means
// nothing to us, and then Out is not to be read.
bool TX11EventLoop::Translate(XEvent& Event, TWindowEvent& Out) {
    switch (Event.type) {
    case MotionNotify:
        Out = PointerMovedTo(Event.xmotion);
        return true;
    case EnterNotify:
        // The pointer comes to lie over the window without moving (the window appears under it,
        // or one over it goes): a movement to where it now is, so its circle shows there too.
        if (Event.xcrossing.mode != NotifyNormal) {
            // The other modes come from a grab starting or ending, not from the pointer reaching
            // the window.
            return false;
        }
        Out = PointerMovedTo(Event.xcrossing);
        return true;
    case ButtonPress:
    case ButtonRelease:
        return TranslateButton(Event.xbutton, Out);
    case KeyPress:
    case KeyRelease: {
        const XKeyEvent& Key = Event.xkey;
        const bool Repeat = FKeyboard.IsRepeat(Key);
        const auto [X, Y] = Logical(Key.window, Key.x, Key.y);
        Out = {.Kind = Event.type == KeyPress ? TWindowEventKind::KeyDown : TWindowEventKind::KeyUp,
               .Window = static_cast<TWindowId>(Key.window),
               .Time = static_cast<TEventTime>(Key.time),
               .Shift = FKeyboard.Shift(Key.state),
               .X = X,
               .Y = Y,
               .Key = FKeyboard.VirtualKey(Key),
               .Repeat = Repeat};
        return true;
    }
    case ClientMessage:
        return TranslateClientMessage(Event.xclient, Out);
    case MappingNotify:
        FKeyboard.MappingChanged(Event.xmapping);
        return false;
    case FocusIn:
    case FocusOut:
        return TranslateFocus(Event.xfocus, Out);
    case Expose:
        // Count tells how many more Expose events follow. Exposed presents the whole dialog, so
        // for three uncovered parts (counts 2, 1, 0) it runs once, at the last.
        if (TX11DialogWindow* Dialog = FindDialog(Event.xexpose.window);
            Dialog != nullptr && Event.xexpose.count == 0) {
            Dialog->Exposed();
        }
        return false;
    case MapNotify:
        if (TX11Window* Target = Find(Event.xmap.window)) {
            Target->Mapped();
        } else if (TX11DialogWindow* Dialog = FindDialog(Event.xmap.window)) {
            Dialog->Mapped();
        } else {
            return false;
        }
        Out = {.Kind = TWindowEventKind::Shown,
               .Window = static_cast<TWindowId>(Event.xmap.window)};
        return true;
    case ConfigureNotify:
        if (TX11Window* Target = Find(Event.xconfigure.window)) {
            Target->Resized(Event.xconfigure.width, Event.xconfigure.height);
        }
        return false;
    default:
        // The |= keeps a change noted earlier in the batch and still hands over each further
        // event; Take clears the flag. Without monitor events selected, the && stops before the
        // empty optional is read.
        FMonitorsChanged |= FMonitorEvents && TakeMonitorChange(*FMonitorEvents, Event);
        return false;
    }
}

bool TX11EventLoop::TranslateButton(const XButtonEvent& Event, TWindowEvent& Out) {
    const std::optional<TMouseButton> Button = ButtonFor(Event.button);
    if (!Button) {
        return false;
    }
    const auto [X, Y] = Logical(Event.window, Event.x, Event.y);
    if (Event.type == ButtonRelease) {
        Out = {.Kind = TWindowEventKind::MouseUp,
               .Window = static_cast<TWindowId>(Event.window),
               .Time = static_cast<TEventTime>(Event.time),
               .Shift = FKeyboard.Shift(Event.state),
               .X = X,
               .Y = Y,
               .Button = *Button};
        return true;
    }
    TShiftState Shift = FKeyboard.Shift(Event.state);
    // X reports the state from just before the event, so the button now going down is missing from
    // it and is added by hand. A release needs no such step.
    Shift << HeldFor(*Button);
    const auto PressedAt = static_cast<TEventTime>(Event.time);
    if (FDoubleClicks.Press(*Button, PressedAt, X, Y)) {
        Shift << ssDouble;
    }
    Out = {.Kind = TWindowEventKind::MouseDown,
           .Window = static_cast<TWindowId>(Event.window),
           .Time = PressedAt,
           .Shift = Shift,
           .X = X,
           .Y = Y,
           .Button = *Button};
    return true;
}

bool TX11EventLoop::TranslateClientMessage(const XClientMessageEvent& Event, TWindowEvent& Out) {
    const TAtoms& Atoms = FConnection.Atoms();
    // Only format 32 fills data.l, which is read below.
    if (Event.message_type != Atoms.WM_PROTOCOLS || Event.format != 32) {
        return false;
    }
    const auto Protocol = static_cast<Atom>(Event.data.l[0]);
    if (Protocol == Atoms.WM_DELETE_WINDOW) {
        Out = {.Kind = TWindowEventKind::Close,
               .Window = static_cast<TWindowId>(Event.window),
               .Time = static_cast<TEventTime>(Event.data.l[1])};
        return true;
    }
    if (Protocol == Atoms.WM_TAKE_FOCUS) {
        if (TX11DialogWindow* Dialog = FindDialog(Event.window)) {
            // The message's own timestamp goes along with the request for the focus.
            Dialog->TakeFocus(static_cast<Time>(Event.data.l[1]));
        }
        return false;
    }
    if (Protocol == Atoms._NET_WM_PING) {
        // The window manager asks whether we still answer: the same message, back to the root.
        XEvent Reply{};
        Reply.xclient = Event;
        Reply.xclient.window = FConnection.Root();
        // The window manager listens on the root with these masks. The rest of the message goes
        // back as it came, so that it can tell which ping is answered.
        XSendEvent(FConnection.Handle(), FConnection.Root(), False,
                   SubstructureNotifyMask | SubstructureRedirectMask, &Reply);
    }
    return false;
}

// The keyboard coming to a window or leaving it; only a dialog shows it, by its focus ring.
bool TX11EventLoop::TranslateFocus(const XFocusChangeEvent& Event, TWindowEvent& Out) {
    // Comes before the filter below, so the keyboard hears of focus on form windows as well.
    if (Event.type == FocusIn) {
        FKeyboard.FocusGained();
    }
    // NotifyPointer is focus felt only through the pointer's position, and NotifyInferior a move
    // between a window and its own child: neither changes which window is active.
    if (Event.detail == NotifyPointer || Event.detail == NotifyInferior ||
        FindDialog(Event.window) == nullptr) {
        return false;
    }
    Out = {.Kind =
               Event.type == FocusIn ? TWindowEventKind::Activated : TWindowEventKind::Deactivated,
           .Window = static_cast<TWindowId>(Event.window)};
    return true;
}
