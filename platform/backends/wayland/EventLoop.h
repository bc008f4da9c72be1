#pragma once

#include <cstddef>
#include <deque>
#include <span>

#include "platform/backends/wayland/Window.h"
#include "platform/input/WindowEvent.h"
#include "platform/process/QuitSignals.h"

class TWlConnection;

// The backend's event loop: it sleeps in poll(2) on the compositor's connection, the quit
// signals and the key repeat's timer. The compositor's handlers turn what it sends into the
// layer's events, which queue here, in the order they came, until the layer takes them.
class TWlEventLoop {
public:
    TWlEventLoop(TWlConnection& Connection, const TWlWindows& Windows);

    std::size_t Take(std::span<TWindowEvent> Batch);
    void Wait();
    // Queues Event behind every event that came before it.
    void Push(const TWindowEvent& Event);

private:
    // Waits once for the compositor, the key repeat or a quit signal, and handles what came;
    // returns true if the compositor sent something.
    bool WaitOnce(int TimeoutMs);

    TWlConnection& FConnection;
    const TWlWindows& FWindows;
    TQuitSignals FQuitSignals;
    std::deque<TWindowEvent> FEvents;
    // Wait read what had come, and nothing was taken since.
    bool FJustRead = false;
};
