#include "platform/process/ModuleTable.h"
#include "platform/sound/device/AlsaOutput.h"

// Without its module, or without a card, the presses are silent, as with no sound card at all;
// a later press looks again.
std::unique_ptr<TSoundOutput> OpenAlsaOutput() {
    try {
        return OpenModule(SoundCardModule);
    } catch (const EPlatformError&) {
        return nullptr;
    }
}
