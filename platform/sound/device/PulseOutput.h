#pragma once

#include <memory>

#include "platform/sound/device/SoundOutput.h"

// A stream of our own on the PulseAudio server, or on PipeWire through its PulseAudio service.
// Null where no server answers.
std::unique_ptr<TSoundOutput> ConnectPulseOutput();
