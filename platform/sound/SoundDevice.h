#pragma once

#include <functional>
#include <optional>

#include "platform/sound/Samples.h"

// What the sound service asks of the sound libraries: decoding files and an output that plays
// one sound at a time. It lives in a module of its own (pimzel-sound.so, beside the executable),
// opened only once the window is up, so that the libraries it needs cost the start nothing.
class TSoundDevice {
public:
    virtual ~TSoundDevice() = default;

    // The sound in the file open on Fd, or nothing where it cannot be decoded. Abandoned is
    // asked between reads; once it says yes the decode gives up.
    virtual std::optional<TSamples> Decode(int Fd, const std::function<bool()>& Abandoned) = 0;

    // Makes the output ready, connecting to it where it is not yet. False where there is none.
    virtual bool Open() = 0;

    // Starts Sound at once, cutting off the one playing.
    virtual void Play(const TSamples& Sound) = 0;

    // The sound is over: from now on the output costs nothing until the next Play.
    virtual void Rest() = 0;
};
