#include "platform/Sound.h"
#include "platform/ToneWave.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

// A short sound in a file of its own, for as long as the benchmarks run.
class TBenchSound {
public:
    TBenchSound()
        : FPath(std::filesystem::temp_directory_path() /
                ("SoundBench-" + std::to_string(getpid()) + ".wav")) {
        const std::vector<std::uint8_t> Wave = ToneWave(440, 300);
        std::ofstream(FPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(Wave.data()),
                   static_cast<std::streamsize>(Wave.size()));
    }
    ~TBenchSound() { std::filesystem::remove(FPath); }

    const char* Name() const { return FPath.c_str(); }

private:
    std::filesystem::path FPath;
};

} // namespace

// A press whose sound is decoded and cached already: what the event loop pays for it.
static void BM_PlayCachedSound(benchmark::State& State) {
    // Before the sound service's first use, which opens the device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static const TBenchSound Sound;
    sndPlaySoundA(Sound.Name(), SND_ASYNC);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto _ : State) {
        benchmark::DoNotOptimize(sndPlaySoundA(Sound.Name(), SND_ASYNC));
    }
}
BENCHMARK(BM_PlayCachedSound);
