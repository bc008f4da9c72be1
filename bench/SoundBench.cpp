#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Sound.h"
#include "platform/ToneWave.h"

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

// SDL's disk audio driver writes what is mixed to a file, in real time and silence included,
// so the file shows when a sound starts.
const TBenchFile& AudioOutput() {
    static const TBenchFile Output(".raw");
    return Output;
}

// A short tone, decoded and cached by the sound service before any benchmark measures it.
const char* CachedTone() {
    static const TBenchFile Tone = [] {
        TBenchFile File(".wav");
        const std::vector<std::uint8_t> Wave = ToneWave(440, 20);
        std::ofstream(File.Path(), std::ios::binary)
            .write(reinterpret_cast<const char*>(Wave.data()),
                   static_cast<std::streamsize>(Wave.size()));
        // Before the sound service's first use, which opens the device.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", AudioOutput().Path().c_str(), 1);
        sndPlaySoundA(File.Path().c_str(), SND_ASYNC);
        std::this_thread::sleep_for(300ms);
        return File;
    }();
    return Tone.Path().c_str();
}

// Whether the audio output holds a sample other than silence from Offset on.
bool SoundedSince(std::uintmax_t Offset) {
    std::ifstream Output(AudioOutput().Path(), std::ios::binary);
    Output.seekg(static_cast<std::streamoff>(Offset));
    char Byte = 0;
    while (Output.get(Byte)) {
        if (Byte != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// A press whose sound is decoded and cached already: what the event loop pays for it.
static void BM_PlayCachedSound(benchmark::State& State) {
    const char* Tone = CachedTone();
    for (auto _ : State) {
        benchmark::DoNotOptimize(sndPlaySoundA(Tone, SND_ASYNC));
    }
}
BENCHMARK(BM_PlayCachedSound);

// From the press to the first sound in the mixed output, for a cached sound. The output grows a
// buffer (about 10.7 ms) at a time, so this tells at best to that period.
static void BM_PressToFirstSample(benchmark::State& State) {
    const char* Tone = CachedTone();
    for (auto _ : State) {
        std::this_thread::sleep_for(100ms); // the tone before has died away
        const std::uintmax_t Offset = fs::file_size(AudioOutput().Path());
        const auto Start = std::chrono::steady_clock::now();
        sndPlaySoundA(Tone, SND_ASYNC);
        const auto Deadline = Start + 1s;
        while (!SoundedSince(Offset) && std::chrono::steady_clock::now() < Deadline) {
            std::this_thread::sleep_for(200us);
        }
        State.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
}
BENCHMARK(BM_PressToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
