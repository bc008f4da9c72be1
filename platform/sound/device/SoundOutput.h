#pragma once

#include "platform/sound/Samples.h"

// Where the module's sounds go: a sound server, or the sound card where none answers.
class TSoundOutput {
public:
    virtual ~TSoundOutput() = default;

    // False once the output is lost (the server ended) and has to be opened again.
    virtual bool Alive() = 0;
    // Starts Sound at once, cutting off the one playing.
    virtual void Play(const TSamples& Sound) = 0;
    // Stops playing; the output does no more work until the next Play.
    virtual void Rest() = 0;
};
