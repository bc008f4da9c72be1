#include <memory>

#include "platform/Modules.h"
#include "platform/sound/AlsaOutput.h"

namespace {

// The module lies beside the executable, where the build and the installation both put it.
constexpr const char* CardModuleName = "pimzel-sound-card.so";

} // namespace

// The module is looked for once, by the first press that finds no server; it stays loaded.
std::unique_ptr<TSoundOutput> OpenAlsaOutput() {
    static const auto Open =
        FindModuleEntry<decltype(PimzelOpenSoundCardV1)>(CardModuleName, OpenSoundCardSymbol);
    return std::unique_ptr<TSoundOutput>(Open != nullptr ? Open() : nullptr);
}
