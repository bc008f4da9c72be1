#pragma once

#include <memory>

#include "platform/sound/device/SoundOutput.h"

// The sound card through alsa-lib, for where no sound server answers. The device is open only
// while a sound plays, so that it stays free for others the rest of the time. Null where there
// is no device to open, or where the card's module (pimzel-sound-card.so, beside the executable)
// is missing: alsa-lib lives there, and so is loaded only where no server answered.
std::unique_ptr<TSoundOutput> OpenAlsaOutput();
