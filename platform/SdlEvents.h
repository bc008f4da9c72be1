#pragma once

#include <SDL.h>

#include <bitset>
#include <deque>
#include <span>
#include <thread>

class TCustomForm;

// The one place where SDL's events become a form's events.
void DispatchEvent(TCustomForm& Form, const SDL_Event& Event);

// Keeps what the user clicked, moved or typed while a modal box was up from reaching the form
// once the box is gone: on this platform the box draws itself in a process of its own while the
// main window's input waits, and all of it would arrive the moment the box returns.
class TStaleInputFilter {
public:
    // A modal box has just closed. Drops the input that piled up meanwhile; window events stay,
    // so what the box covered is still repainted.
    void ModalEnded();
    // Whether Event may reach the form. Input still in the batch taken before the box closed
    // happened, to the user, while it was up; a key held since then only repeats.
    bool Admits(const SDL_Event& Event);
    // The batch taken before the box closed is done.
    void BatchDone() { FBatchStale = false; }

private:
    bool FBatchStale = false;
    std::bitset<SDL_NUM_SCANCODES> FHeldAtModalEnd;
};

// Where the loop takes its events from. SDL's own queue holds at most 65,535 events and drops the
// rest, and one pump reads all that the window system has: what piled up while the program could
// not run (stopped, swapped out) would be lost. As SDL's event filter this queue takes over when
// SDL's fills, keeping the order: SDL's events first, then its own. The window system's messages
// it reads for their repaint rectangles and keeps out of both.
class TEventQueue {
public:
    TEventQueue();
    ~TEventQueue();
    TEventQueue(const TEventQueue&) = delete;
    TEventQueue& operator=(const TEventQueue&) = delete;

    // Reads the window system, then hands out up to Batch.size() events, oldest first.
    int Take(std::span<SDL_Event> Batch);
    // Drops the pointer, button and key events waiting here (a modal box has just closed).
    void DropInput();

private:
    static int Filter(void* Self, SDL_Event* Event);

    const std::thread::id FPumpThread = std::this_thread::get_id();
    // An upper bound of what waits in SDL's queue; exact again whenever it is drained.
    int FInSdl = 0;
    std::deque<SDL_Event> FOverflow;
};
