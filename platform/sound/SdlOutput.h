#pragma once

#include <memory>

#include "platform/sound/SoundOutput.h"

// The sound card through SDL's audio (ALSA), for where no sound server runs. The device is open
// only while a sound plays, since SDL mixes silence for as long as it is. Null where SDL finds
// no device at all.
std::unique_ptr<ISoundOutput> OpenSdlOutput();
