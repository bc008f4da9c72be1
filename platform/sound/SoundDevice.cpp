/*
 * Decodes sound files and plays the samples through a single output, which Open finds and keeps.
 * Play and Rest do nothing while no output is held, so Open comes first, and calling it again
 * replaces an output that is no longer alive.
 */
#include "platform/sound/SoundDevice.h"

#include <memory>
#include <new>

#include "platform/sound/FileDecoder.h"
#include "platform/sound/PulseOutput.h"
#include "platform/sound/SdlOutput.h"

namespace {

class TSoundDevice final : public ISoundDevice {
public:
    std::optional<TSamples> Decode(int Fd, const std::function<bool()>& Abandoned) override {
        return DecodeFile(Fd, Abandoned);
    }

    // A sound server where one runs (PulseAudio, or PipeWire's PulseAudio service), else the
    // sound card itself.
    bool Open() override {
        if (FOutput != nullptr && FOutput->Alive()) {
            return true;
        }
        // The dead output is destroyed before the next one is tried, so two never exist together.
        FOutput.reset();
        FOutput = ConnectPulseOutput();
        if (FOutput == nullptr) {
            FOutput = OpenSdlOutput();
        }
        return FOutput != nullptr;
    }

    void Play(const TSamples& Sound) override {
        if (FOutput != nullptr) {
            FOutput->Play(Sound);
        }
    }

    void Rest() override {
        if (FOutput != nullptr) {
            FOutput->Rest();
        }
    }

private:
    std::unique_ptr<ISoundOutput> FOutput;
};

} // namespace

ISoundDevice* PimzelCreateSoundDeviceV1() {
    return new (std::nothrow) TSoundDevice;
}
