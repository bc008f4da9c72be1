#include <memory>
#include <string>

#include "platform/process/ModuleTable.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/device/AlsaOutput.h"
#include "platform/sound/device/FileDecoder.h"
#include "platform/sound/device/PulseOutput.h"

namespace {

class TServerOrCardDevice final : public TSoundDevice {
public:
    std::optional<TSamples> Decode(int Fd, const std::function<bool()>& Abandoned) override {
        return DecodeFile(Fd, Abandoned);
    }

    // A sound server where one answers (PulseAudio, or PipeWire's PulseAudio service), else
    // the sound card itself. The server is asked first every time it is not connected, so that
    // the first press after it starts or comes back plays on it.
    bool Open() override {
        if (FServer != nullptr && FServer->Alive()) {
            return true;
        }
        FServer.reset();
        FServer = ConnectPulseOutput();
        if (FServer != nullptr) {
            FCard.reset();
            return true;
        }
        if (FCard == nullptr) {
            FCard = OpenAlsaOutput();
        }
        return FCard != nullptr;
    }

    void Play(const TSamples& Sound) override {
        if (TSoundOutput* Output = Current()) {
            Output->Play(Sound);
        }
    }

    void Rest() override {
        if (TSoundOutput* Output = Current()) {
            Output->Rest();
        }
    }

private:
    TSoundOutput* Current() const { return FServer != nullptr ? FServer.get() : FCard.get(); }

    std::unique_ptr<TSoundOutput> FServer;
    std::unique_ptr<TSoundOutput> FCard; // only where no server answers
};

} // namespace

TSoundDevice* PIMZEL_MODULE_ENTRY(PimzelCreateSoundDevice)(std::string& Reason) noexcept {
    return EnterModule(Reason, [] { return std::make_unique<TServerOrCardDevice>(); });
}
