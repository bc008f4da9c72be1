// A module as another build of the program makes it: the build defines PIMZEL_MODULE_STAMP as
// that build's. Its entry points say so if they are ever called.
#include "platform/graphics/TextRenderer.h"
#include "platform/process/ModuleTable.h"
#include "platform/sound/SoundDevice.h"
#include "platform/windowing/WindowSystem.h"

namespace {

template <typename TResult> TResult* Refuse(std::string& Reason) noexcept {
    return EnterModule(Reason, []() -> std::unique_ptr<TResult> {
        throw EPlatformError("a module of another build was called");
    });
}

} // namespace

TWindowSystem* PIMZEL_MODULE_ENTRY(PimzelOpenX11WindowSystem)(std::string& Reason,
                                                              const char*) noexcept {
    return Refuse<TWindowSystem>(Reason);
}

TWindowSystem* PIMZEL_MODULE_ENTRY(PimzelOpenWaylandWindowSystem)(std::string& Reason) noexcept {
    return Refuse<TWindowSystem>(Reason);
}

TTextRenderer* PIMZEL_MODULE_ENTRY(PimzelOpenTextRenderer)(std::string& Reason, double,
                                                           double) noexcept {
    return Refuse<TTextRenderer>(Reason);
}

TSoundDevice* PIMZEL_MODULE_ENTRY(PimzelCreateSoundDevice)(std::string& Reason) noexcept {
    return Refuse<TSoundDevice>(Reason);
}
