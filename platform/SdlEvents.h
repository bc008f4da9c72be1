#pragma once

#include <SDL.h>

#include <bitset>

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
