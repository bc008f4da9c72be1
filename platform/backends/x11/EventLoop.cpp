/*
 * Turns the X server's event stream into the layer's events and sleeps while there are none. Wait
 * sleeps until something may be ready but hands over nothing itself. Take then collects a quit, a
 * pointer entering that has waited long enough, and the queued server events, which go through
 * Translate. Translate fills an event for the caller, passes the news to the window, keyboard or
 * pointer it concerns, or does both. A monitor change only sets a flag, which Take acts on after
 * its reading.
 */
#include "platform/backends/x11/EventLoop.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>

// FPointer is given FKeyboard, so FKeyboard must stay declared before it in the class: members are
// built in that order.
TX11EventLoop::TX11EventLoop(const TX11Connection& Connection, const TX11Outputs& Outputs,
                             const TX11Windows& Windows)
    : FConnection(Connection), FOutputs(Outputs), FWindows(Windows), FKeyboard(Connection.Handle()),
      FPointer(FKeyboard, Windows) {}

// Returns how many events it wrote at the front of Batch, which needs room for at least one: the
// quit is written without a look at the size.
std::size_t TX11EventLoop::Take(std::span<TWindowEvent> Batch) {
    std::size_t Count = 0;
    if (FQuitSignals.Take()) {
        Batch[Count++] = {.Kind = TWindowEventKind::Quit};
    }
    if (Count < Batch.size() && FPointer.TakeOverdueEnter(Batch[Count])) {
        ++Count;
    }
    Display* Server = FConnection.Handle();
    // Reads what the socket holds without waiting; the batch's bound keeps the handling of a
    // flood in steps, each followed by a flush of what it drew.
    while (Count < Batch.size() && XEventsQueued(Server, QueuedAfterReading) > 0) {
        XEvent Event;
        XNextEvent(Server, &Event);
        // An event that yields nothing leaves its slot to the next: an Expose, a KeyPress and a
        // MotionNotify end with Count at 2.
        if (Translate(Event, Batch[Count])) {
            ++Count;
        }
    }
    // One change of the screen comes as several events; the windows follow it once, after all
    // of them.
    if (std::exchange(FMonitorsChanged, false)) {
        for (const auto& [Handle, Each] : FWindows) {
            Each->MonitorsChanged();
        }
    }
    return Count;
}

void TX11EventLoop::Wait() {
    Display* Server = FConnection.Handle();
    // poll knows nothing of Xlib's output buffer; requests left there would wait unsent while we
    // sleep.
    XFlush(Server);
    // Events Xlib has already read no longer make the socket readable, so poll would sleep over
    // them.
    if (XEventsQueued(Server, QueuedAlready) > 0) {
        return;
    }
    std::optional<std::chrono::steady_clock::time_point> Due = FPointer.EnterDueAt();
    for (const auto& [Handle, Each] : FWindows) {
        if (const auto At = Each->MapDueAt(); At && (!Due || *At < *Due)) {
            Due = At;
        }
    }
    // Without a map request or an entering due, poll waits for as long as nothing happens: nothing
    // else falls due meanwhile.
    int Timeout = -1;
    if (Due) {
        // Rounded up, so that 0.4 ms left becomes 1 and not a 0 that would spin until the time
        // comes. A time already past gives 0, since poll takes a negative timeout as no limit.
        const auto Left =
            std::chrono::ceil<std::chrono::milliseconds>(*Due - std::chrono::steady_clock::now());
        Timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, Left.count()));
    }
    std::array<pollfd, 2> Sources{
        {{ConnectionNumber(Server), POLLIN, 0}, {FQuitSignals.Fd(), POLLIN, 0}}};
    // A poll that a signal interrupts returns -1, and one that times out 0; both skip the drain
    // and go on to the due maps. Input on the connection is left for Take to read.
    if (poll(Sources.data(), Sources.size(), Timeout) > 0 && (Sources[1].revents & POLLIN) != 0) {
        FQuitSignals.Drain();
    }
    AskAgainForDueMaps();
}

void TX11EventLoop::AskAgainForDueMaps() {
    const auto Now = std::chrono::steady_clock::now();
    for (const auto& [Handle, Each] : FWindows) {
        if (const auto At = Each->MapDueAt(); At && *At <= Now) {
            Each->AskToMapAgain();
        }
    }
}

// False means there is nothing to report, not that the event was ignored: its effect on a window
// or the keyboard has already happened.
bool TX11EventLoop::Translate(XEvent& Event, TWindowEvent& Out) {
    switch (Event.type) {
    case MotionNotify:
    case EnterNotify:
    case ButtonPress:
    case ButtonRelease:
        return FPointer.Translate(Event, Out);
    case KeyPress:
    case KeyRelease:
        Out = TranslateKey(Event.xkey);
        return true;
    case ClientMessage:
        return TranslateClientMessage(Event.xclient, Out);
    case MappingNotify:
        FKeyboard.MappingChanged(Event.xmapping);
        return false;
    case FocusIn:
    case FocusOut:
        return TranslateFocus(Event.xfocus, Out);
    case Expose:
        // The count says how many Expose events of the same series follow: of three, with 2, 1 and
        // 0, only the last repaints.
        if (TX11TopLevel* Target = FWindows.Find(Event.xexpose.window);
            Target != nullptr && Event.xexpose.count == 0) {
            Target->Exposed();
        }
        return false;
    case MapNotify:
        if (TX11TopLevel* Target = FWindows.Find(Event.xmap.window)) {
            Target->Mapped();
            Out = {.Kind = TWindowEventKind::Shown,
                   .Window = static_cast<TWindowId>(Event.xmap.window)};
            return true;
        }
        return false;
    case UnmapNotify:
        if (TX11TopLevel* Target = FWindows.Find(Event.xunmap.window)) {
            Target->Unmapped();
        }
        return false;
    case PropertyNotify:
        if (TX11TopLevel* Target = FWindows.Find(Event.xproperty.window)) {
            Target->PropertyChanged(Event.xproperty.atom);
        }
        return false;
    case ConfigureNotify:
        if (TX11TopLevel* Target = FWindows.Find(Event.xconfigure.window)) {
            Target->Resized(Event.xconfigure.width, Event.xconfigure.height);
        }
        // A window's new place may be what a waiting pointer entering needs; the ConfigureNotify
        // then comes out as a MouseMove.
        return FPointer.WindowMoved(Event.xconfigure.window, Out);
    default:
        // RandR's event numbers are known only at run time, so they cannot be cases. The flag is
        // or-ed, so a later unrelated event does not clear it.
        FMonitorsChanged |= FOutputs.TakeChange(Event);
        return false;
    }
}

TWindowEvent TX11EventLoop::TranslateKey(const XKeyEvent& Key) {
    // Called once for each key event, since it records the key as down: a second call for the same
    // press would report a repeat.
    const bool Repeat = FKeyboard.IsRepeat(Key);
    const auto [X, Y] = LogicalPosition(FWindows, Key.window, Key.x, Key.y);
    return {.Kind = Key.type == KeyPress ? TWindowEventKind::KeyDown : TWindowEventKind::KeyUp,
            .Window = static_cast<TWindowId>(Key.window),
            .Time = static_cast<TEventTime>(Key.time),
            .Shift = FKeyboard.Shift(Key.state),
            .X = X,
            .Y = Y,
            .Key = FKeyboard.VirtualKey(Key),
            .Repeat = Repeat};
}

bool TX11EventLoop::TranslateClientMessage(const XClientMessageEvent& Event, TWindowEvent& Out) {
    const TAtoms& Atoms = FConnection.Atoms();
    // Only format 32 fills data.l, where the protocol comes first and the time second.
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
        if (TX11TopLevel* Target = FWindows.Find(Event.window)) {
            Target->TakeFocus(static_cast<Time>(Event.data.l[1]));
        }
        return false;
    }
    if (Protocol == Atoms._NET_WM_PING) {
        // The window manager asks whether we still answer; the answer is the same message, sent
        // back to the root.
        XEvent Reply{};
        Reply.xclient = Event;
        Reply.xclient.window = FConnection.Root();
        // The two masks are the ones a window manager selects on the root, which is how the reply
        // reaches it.
        XSendEvent(FConnection.Handle(), FConnection.Root(), False,
                   SubstructureNotifyMask | SubstructureRedirectMask, &Reply);
    }
    return false;
}

// The keyboard comes to a window of ours or leaves it, which every window hears of.
bool TX11EventLoop::TranslateFocus(const XFocusChangeEvent& Event, TWindowEvent& Out) {
    // Done before the filter below, so keys let go elsewhere are cleared even when the event
    // itself is not reported.
    if (Event.type == FocusIn) {
        FKeyboard.FocusGained();
    }
    // These details tell of focus that merely follows the pointer, or moves between a window and
    // one inside it; reporting them would show activations that did not happen.
    if (Event.detail == NotifyPointer || Event.detail == NotifyInferior ||
        FWindows.Find(Event.window) == nullptr) {
        return false;
    }
    Out = {.Kind =
               Event.type == FocusIn ? TWindowEventKind::Activated : TWindowEventKind::Deactivated,
           .Window = static_cast<TWindowId>(Event.window)};
    return true;
}
