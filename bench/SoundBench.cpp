#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sound/Sound.h"
#include "platform/sound/ToneWave.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A file of this process's own in the temporary folder, removed when the benchmarks end.
class TBenchFile {
public:
    explicit TBenchFile(const std::string& Suffix)
        : FPath(fs::temp_directory_path() / ("SoundBench-" + std::to_string(getpid()) + Suffix)) {}
    ~TBenchFile() { fs::remove(FPath); }
    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

// A short tone, requested once before any benchmark measures it.
const char* CachedTone() {
    static const TBenchFile Tone = [] {
        TBenchFile File(".wav");
        const std::vector<std::uint8_t> Wave = ToneWave(440, 20);
        std::ofstream(File.Path(), std::ios::binary)
            .write(reinterpret_cast<const char*>(Wave.data()),
                   static_cast<std::streamsize>(Wave.size()));
        sndPlaySoundA(File.Path().c_str(), SND_ASYNC);
        std::this_thread::sleep_for(300ms);
        return File;
    }();
    return Tone.Path().c_str();
}

} // namespace

// What the event loop pays for a press: handing the name to the sound worker. How soon the sound
// is heard is SoundLatencyBench's to measure, on real sound servers.
static void BM_PlayCachedSound(benchmark::State& State) {
    const char* Tone = CachedTone();
    for (auto _ : State) {
        benchmark::DoNotOptimize(sndPlaySoundA(Tone, SND_ASYNC));
    }
}
BENCHMARK(BM_PlayCachedSound);
