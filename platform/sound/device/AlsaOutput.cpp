#include "platform/sound/device/AlsaOutput.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/process/ModuleTable.h"

namespace {

// What the device holds ahead of what is heard: what a press waits for at most.
constexpr unsigned LatencyUs = 20'000;
// How long a wait for room on the device lasts at most, so that a cut-off is seen at once.
constexpr int WaitMs = 10;
// A device that fails this often in a row is given up on until the next sound.
constexpr int MaxFailures = 8;

// alsa-lib writes its errors to stderr unless told otherwise; a missing or busy device is no
// error of ours, and a press simply stays silent.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

class TAlsaConfig {
public:
    // The first sound card as it is, with ALSA converting rate and format: the system's own
    // configuration is not read, since its hooks (the PulseAudio plugin's) would connect to a
    // sound server and may start one. Where the user names a configuration of their own
    // (ALSA_CONFIG_PATH), its default device plays.
    TAlsaConfig() {
        if (std::getenv("ALSA_CONFIG_PATH") != nullptr) {
            return;
        }
        int Card = -1;
        if (snd_card_next(&Card) < 0 || Card < 0) {
            FMissing = true;
            return;
        }
        const std::string Text =
            "pcm.card { type plug slave.pcm { type hw card " + std::to_string(Card) + " } }";
        snd_input_t* Input = nullptr;
        if (snd_config_top(&FConfig) < 0 ||
            snd_input_buffer_open(&Input, Text.data(), static_cast<ssize_t>(Text.size())) < 0) {
            FMissing = true;
            return;
        }
        FMissing = snd_config_load(FConfig, Input) < 0;
        snd_input_close(Input);
    }
    ~TAlsaConfig() {
        if (FConfig != nullptr) {
            snd_config_delete(FConfig);
        }
    }
    TAlsaConfig(const TAlsaConfig&) = delete;
    TAlsaConfig& operator=(const TAlsaConfig&) = delete;

    bool Missing() const { return FMissing; }

    snd_pcm_t* Open() const {
        snd_pcm_t* Device = nullptr;
        const int Error =
            FConfig != nullptr
                ? snd_pcm_open_lconf(&Device, "card", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK,
                                     FConfig)
                : snd_pcm_open(&Device, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        return Error < 0 ? nullptr : Device;
    }

private:
    snd_config_t* FConfig = nullptr;
    bool FMissing = false;
};

// A writer thread feeds the device while a sound plays, without blocking the service; a new
// sound or the rest stops it first.
class TAlsaOutput final : public TSoundOutput {
public:
    TAlsaOutput() = default;
    TAlsaOutput(const TAlsaOutput&) = delete;
    TAlsaOutput& operator=(const TAlsaOutput&) = delete;
    ~TAlsaOutput() override { Rest(); }

    bool Present() const { return !FConfig.Missing(); }

    bool Alive() override { return true; }

    void Play(const TSamples& Sound) override {
        Rest();
        FDevice = FConfig.Open();
        if (FDevice == nullptr) {
            return;
        }
        if (snd_pcm_set_params(FDevice, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                               TSamples::Channels, Sound.Rate, 1, LatencyUs) < 0) {
            Close();
            return;
        }
        FSound = Sound;
        FStopping = false;
        FWriter = std::thread([this] { Write(); });
    }

    void Rest() override {
        if (FWriter.joinable()) {
            FStopping = true;
            FWriter.join();
        }
        Close();
    }

private:
    void Write() {
        const std::int16_t* Next = FSound.Interleaved.data();
        auto Left = static_cast<snd_pcm_sframes_t>(FSound.Frames());
        int Failures = 0;
        while (Left > 0 && !FStopping && Failures < MaxFailures) {
            const snd_pcm_sframes_t Written = snd_pcm_writei(FDevice, Next, Left);
            if (Written == -EAGAIN) {
                snd_pcm_wait(FDevice, WaitMs);
                continue;
            }
            if (Written < 0) {
                // An underrun or a suspend: the device is made ready again, and the sound goes on.
                ++Failures;
                if (snd_pcm_recover(FDevice, static_cast<int>(Written), 1) < 0) {
                    return;
                }
                continue;
            }
            Failures = 0;
            Next += Written * TSamples::Channels;
            Left -= Written;
        }
        // A sound shorter than the device's buffer never fills it, which is what starts it.
        if (!FStopping && snd_pcm_state(FDevice) == SND_PCM_STATE_PREPARED) {
            snd_pcm_start(FDevice);
        }
    }

    void Close() {
        if (FDevice != nullptr) {
            snd_pcm_drop(FDevice);
            snd_pcm_close(FDevice);
            FDevice = nullptr;
        }
    }

    const TAlsaConfig FConfig;
    snd_pcm_t* FDevice = nullptr;
    TSamples FSound;
    std::atomic<bool> FStopping{false};
    std::thread FWriter;
};

} // namespace

TSoundOutput* PIMZEL_MODULE_ENTRY(PimzelOpenSoundCard)(std::string& Reason) noexcept {
    snd_lib_error_set_handler(Quiet);
    return EnterModule(Reason, []() -> std::unique_ptr<TSoundOutput> {
        auto Output = std::make_unique<TAlsaOutput>();
        // Null where there is no card to play on.
        return Output->Present() ? std::move(Output) : nullptr;
    });
}
