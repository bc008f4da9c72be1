#pragma once

#include "Session.h"

// Pimzel through a long run of pointer movements and button presses, for what only a long run
// shows: memory, files or threads that pile up. The movements stay in the left half of the
// screen; the right half shows whether it still draws.
struct TSoakFigures {
    TProcessStats Before; // after a warm-up
    TProcessStats After;
    bool StillDraws = false;
};

// Needs a server at least 1600 pixels wide with Pimzel shown on it.
TSoakFigures Soak(TXServer& Server, TPimzel& Pimzel, int Motions, int PressesPerButton);
