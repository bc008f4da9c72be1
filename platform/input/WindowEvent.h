#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/input/Events.h"

// A window as the window system numbers it.
using TWindowId = std::uint32_t;
// The window system's clock, in milliseconds; it wraps around after some 49 days.
using TEventTime = std::uint32_t;

// Whether A happened after B on the window system's clock, across its wrap-around.
constexpr bool HappenedAfter(TEventTime A, TEventTime B) {
    return static_cast<std::int32_t>(A - B) > 0;
}

enum class TWindowEventKind : std::uint8_t {
    MouseMove,
    MouseDown,
    MouseUp,
    KeyDown,
    KeyUp,
    Close, // the user asked the window to close (the window manager's close command)
    Quit,  // the session asks the program to end (SIGTERM, SIGINT)
    Shown, // the window is on the screen: the window system has answered its showing
    // Every window, a form's or a dialog, hears when the keyboard comes to it and when it leaves;
    // while a dialog is up, what its owner's keyboard does is the dialog's, and the owner has
    // the keyboard again when the dialog goes.
    Activated,
    Deactivated,
};

// What the window system reports, in the layer's own terms. Input (the pointer and the keys)
// carries the window system's time of the user's action, which orders it against a modal box.
struct TWindowEvent {
    TWindowEventKind Kind = TWindowEventKind::MouseMove;
    TWindowId Window = 0;
    TEventTime Time = 0;
    TShiftState Shift{};
    int X = 0; // client coordinates
    int Y = 0;
    TMouseButton Button = mbLeft;
    Word Key = 0;        // the virtual key code
    bool Repeat = false; // a key held down repeats

    constexpr bool IsInput() const {
        return Kind == TWindowEventKind::MouseMove || Kind == TWindowEventKind::MouseDown ||
               Kind == TWindowEventKind::MouseUp || Kind == TWindowEventKind::KeyDown ||
               Kind == TWindowEventKind::KeyUp;
    }
};

// Where the event loop takes its events from.
class TEventSource {
public:
    virtual ~TEventSource() = default;

    // Hands out up to Batch.size() of the events waiting now, oldest first, without blocking;
    // returns how many. Fewer than asked for says the loop may wait now (Wait returns at once
    // if more came meanwhile).
    virtual std::size_t Take(std::span<TWindowEvent> Batch) = 0;
    // Blocks until events may be waiting. Never busy: it sleeps on the window system's
    // connection and wakes for nothing else the program does not need.
    virtual void Wait() = 0;
};
