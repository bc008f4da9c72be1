#pragma once

#include <functional>
#include <optional>

#include "platform/sound/Samples.h"

// The sound in the file open on Fd, in any format the decoder reads (WAV, Ogg Vorbis and Opus,
// FLAC, MP3, ...), or nothing where it cannot be had. Abandoned is asked before every read and
// seek; once it says yes the decode gives up.
std::optional<TSamples> DecodeFile(int Fd, const std::function<bool()>& Abandoned);
