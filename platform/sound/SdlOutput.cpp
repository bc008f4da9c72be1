#include "platform/sound/SdlOutput.h"

#include <SDL.h>

namespace {

constexpr int DeviceRate = 48000;
// About 10 ms of audio per buffer, so that a sound starts with the press.
constexpr Uint16 BufferFrames = 512;

class TSdlOutput final : public ISoundOutput {
public:
    TSdlOutput() = default;
    TSdlOutput(const TSdlOutput&) = delete;
    TSdlOutput& operator=(const TSdlOutput&) = delete;
    ~TSdlOutput() override {
        Rest();
        // SDL keeps per-thread data (its error text) for threads it did not start until told.
        SDL_TLSCleanup();
    }

    // Whether a device opens at all, so that a machine without one stays silent from the start.
    bool Probe() {
        if (!OpenDevice()) {
            return false;
        }
        Rest();
        return true;
    }

    bool Alive() override { return true; }

    void Play(const TSamples& Sound) override {
        if (FDevice == 0 && !OpenDevice()) {
            return;
        }
        SDL_ClearQueuedAudio(FDevice);
        Queue(Sound);
        SDL_PauseAudioDevice(FDevice, 0);
    }

    void Rest() override {
        if (FDevice != 0) {
            SDL_CloseAudioDevice(FDevice);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            FDevice = 0;
        }
    }

private:
    bool OpenDevice() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        SDL_AudioSpec Wanted{};
        Wanted.freq = DeviceRate;
        Wanted.format = AUDIO_S16SYS;
        Wanted.channels = TSamples::Channels;
        Wanted.samples = BufferFrames;
        // SDL converts from this format to the device's own.
        FDevice = SDL_OpenAudioDevice(nullptr, 0, &Wanted, nullptr, 0);
        if (FDevice == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    }

    // The sound at the device's rate.
    void Queue(const TSamples& Sound) {
        const auto Bytes = static_cast<int>(Sound.Bytes());
        if (Sound.Rate == DeviceRate) {
            SDL_QueueAudio(FDevice, Sound.Interleaved.data(), static_cast<Uint32>(Bytes));
            return;
        }
        SDL_AudioStream* Stream =
            SDL_NewAudioStream(AUDIO_S16SYS, TSamples::Channels, static_cast<int>(Sound.Rate),
                               AUDIO_S16SYS, TSamples::Channels, DeviceRate);
        if (Stream == nullptr) {
            return;
        }
        if (SDL_AudioStreamPut(Stream, Sound.Interleaved.data(), Bytes) == 0 &&
            SDL_AudioStreamFlush(Stream) == 0) {
            std::vector<Uint8> Converted(
                static_cast<std::size_t>(SDL_AudioStreamAvailable(Stream)));
            const int Got =
                SDL_AudioStreamGet(Stream, Converted.data(), static_cast<int>(Converted.size()));
            if (Got > 0) {
                SDL_QueueAudio(FDevice, Converted.data(), static_cast<Uint32>(Got));
            }
        }
        SDL_FreeAudioStream(Stream);
    }

    SDL_AudioDeviceID FDevice = 0;
};

} // namespace

std::unique_ptr<ISoundOutput> OpenSdlOutput() {
    auto Output = std::make_unique<TSdlOutput>();
    if (!Output->Probe()) {
        return nullptr;
    }
    return Output;
}
