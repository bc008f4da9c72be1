// Button-press latency and idle cost on real sound servers: a private PulseAudio and a private
// PipeWire (with its PulseAudio service and WirePlumber), each with a null sink whose monitor is
// recorded. Pimzel and a floor client (SoundFloorClient) are pressed through XTest on Xvfb; the
// latency is from the press to the first sample of the sound in the recording. Then the server is
// killed and started again under Pimzel: how late its first press once the server is back is.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/ToneWave.h"
#include "tests/TempDir.h"
#include "tests/e2e/PrivateSoundServer.h"
#include "tests/e2e/Session.h"

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

constexpr int SampleRate = 48000;
constexpr int ToneMilliseconds = 100;
constexpr int Starts = 5;
constexpr int LaterPresses = 20;
constexpr int Restarts = 5;
constexpr auto PressInterval = 500ms;
constexpr auto IdleSpan = 10s;
// The sound and the half second after it, when the output may still be busy.
constexpr auto SoundOver = 1500ms;
constexpr auto RecorderSettles = 1500ms;
// The sound's first samples rise from silence; this is where it is surely heard.
constexpr int HeardLevel = 300;

using TEnvironment = std::map<std::string, std::string>;

double Milliseconds(TClock::duration Span) {
    return std::chrono::duration<double, std::milli>(Span).count();
}

// The server and its sink started, or started again where the server was killed, as a desktop
// restarts it.
bool StartWithSink(TSoundServer& Server) {
    return Server.Start() && Server.AddSink();
}

// Records the null sink's monitor, each sample with the time it was played.
class TRecorder {
public:
    explicit TRecorder(const TSoundServer& Server) {
        const pa_sample_spec Spec{PA_SAMPLE_S16LE, SampleRate, 1};
        const auto Unset = static_cast<std::uint32_t>(-1);
        const pa_buffer_attr Buffer{Unset, Unset, Unset, Unset,
                                    static_cast<std::uint32_t>(pa_usec_to_bytes(1000, &Spec))};
        int Error = 0;
        FStream = pa_simple_new(Server.Address().c_str(), "recorder", PA_STREAM_RECORD,
                                "out.monitor", "monitor", &Spec, nullptr, &Buffer, &Error);
        if (FStream == nullptr) {
            std::fprintf(stderr, "cannot record the sink: %s\n", pa_strerror(Error));
            std::exit(1);
        }
        FThread = std::thread([this] { Record(); });
    }
    ~TRecorder() {
        FStop = true;
        FThread.join();
        pa_simple_free(FStream);
    }
    TRecorder(const TRecorder&) = delete;
    TRecorder& operator=(const TRecorder&) = delete;

    // From Press to the first sample heard after it, or nothing within a second.
    std::optional<double> LatencyAfter(TClock::time_point Press) {
        const auto Until = TClock::now() + 1s;
        while (TClock::now() < Until) {
            {
                const std::lock_guard Lock(FLock);
                for (const TChunk& Chunk : FChunks) {
                    for (std::size_t I = 0; I < Chunk.Samples.size(); ++I) {
                        const auto Played =
                            Chunk.Start +
                            std::chrono::duration_cast<TClock::duration>(
                                std::chrono::duration<double>(static_cast<double>(I) / SampleRate));
                        if (Played > Press && std::abs(int{Chunk.Samples[I]}) > HeardLevel) {
                            return Milliseconds(Played - Press);
                        }
                    }
                }
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    // Whether the monitor delivers: a sink just loaded takes a moment to.
    bool AwaitRecording() {
        return WaitFor(
            [&] {
                const std::lock_guard Lock(FLock);
                return !FChunks.empty();
            },
            5s);
    }

    void Forget() {
        const std::lock_guard Lock(FLock);
        FChunks.clear();
    }

private:
    struct TChunk {
        TClock::time_point Start;
        std::vector<std::int16_t> Samples;
    };

    void Record() {
        std::vector<std::int16_t> Samples(SampleRate / 1000);
        while (!FStop) {
            int Error = 0;
            if (pa_simple_read(FStream, Samples.data(), Samples.size() * 2, &Error) < 0) {
                return;
            }
            const auto Now = TClock::now();
            // What was just read left the sink that long ago, its last sample first.
            const pa_usec_t Latency = pa_simple_get_latency(FStream, &Error);
            const auto Start = Now - std::chrono::microseconds(Latency) -
                               std::chrono::microseconds(Samples.size() * 1'000'000 / SampleRate);
            const std::lock_guard Lock(FLock);
            FChunks.push_back({Start, Samples});
        }
    }

    pa_simple* FStream = nullptr;
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    std::vector<TChunk> FChunks;
    std::thread FThread;
};

// CPU time (ms) and context switches of all a process's threads.
struct TCost {
    double CpuMs = 0;
    long long Switches = 0;
};

TCost CostOf(pid_t Pid) {
    const TProcessStats Stats = ReadProcessStats(Pid);
    return {Stats.CpuSeconds * 1000, Stats.ContextSwitches};
}

TCost IdleCost(pid_t Pid) {
    const TCost Before = CostOf(Pid);
    std::this_thread::sleep_for(IdleSpan);
    const TCost After = CostOf(Pid);
    return {After.CpuMs - Before.CpuMs, After.Switches - Before.Switches};
}

struct TFigures {
    std::vector<double> First;
    std::vector<double> Later;
    TCost IdleBefore;
    TCost IdleAfter;
    double RssMiB = 0; // after the first press: the sound module loaded, its sound decoded
    int Missed = 0;
};

double Median(std::vector<double> Values) {
    if (Values.empty()) {
        return NAN;
    }
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

double Max(const std::vector<double>& Values) {
    return Values.empty() ? NAN : *std::max_element(Values.begin(), Values.end());
}

// One program, pressed on Server: a running process and a way to tell that it is up.
struct TClient {
    std::function<std::unique_ptr<TChild>(TXServer&, const TEnvironment&)> Start;
};

double Press(TXServer& X, TRecorder& Recorder, TFigures& Figures) {
    Recorder.Forget();
    const auto Pressed = TClock::now();
    X.Button(1, true);
    X.Button(1, false);
    const std::optional<double> Latency = Recorder.LatencyAfter(Pressed);
    if (!Latency) {
        ++Figures.Missed;
    }
    return Latency.value_or(NAN);
}

TFigures Measure(const TClient& Client, const TSoundServer& Server, TRecorder& Recorder) {
    TFigures Figures;
    for (int Start = 0; Start < Starts; ++Start) {
        TXServer X;
        X.MoveTo(X.Width() / 2, X.Height() / 2);
        const std::unique_ptr<TChild> Program = Client.Start(X, Server.Environment());
        // The program is up; the wait lets it make its sound ready, which it does after the
        // first frame.
        std::this_thread::sleep_for(1s);
        if (Start == 0) {
            Figures.IdleBefore = IdleCost(Program->Pid());
        }
        if (const double Latency = Press(X, Recorder, Figures); !std::isnan(Latency)) {
            Figures.First.push_back(Latency);
        }
        if (Start == 0) {
            for (int I = 0; I < LaterPresses; ++I) {
                std::this_thread::sleep_for(PressInterval);
                if (const double Latency = Press(X, Recorder, Figures); !std::isnan(Latency)) {
                    Figures.Later.push_back(Latency);
                }
            }
            std::this_thread::sleep_for(SoundOver);
            Figures.IdleAfter = IdleCost(Program->Pid());
            Figures.RssMiB = ReadProcessStats(Program->Pid()).RssMiB;
        }
        Program->Terminate(5s);
    }
    return Figures;
}

void PrintRow(const char* Name, const TFigures& Floor, const TFigures& Pimzel) {
    for (const auto& [Who, Figures] : {std::pair{"floor", &Floor}, std::pair{"Pimzel", &Pimzel}}) {
        std::printf("| %s | %s | %.1f ms (%.1f–%.1f) | %.1f / %.1f ms | %.0f ms / %lld | %.0f ms / "
                    "%lld | %.1f MiB |%s\n",
                    Name, Who, Median(Figures->First),
                    Figures->First.empty()
                        ? NAN
                        : *std::min_element(Figures->First.begin(), Figures->First.end()),
                    Max(Figures->First), Median(Figures->Later), Max(Figures->Later),
                    Figures->IdleBefore.CpuMs, Figures->IdleBefore.Switches,
                    Figures->IdleAfter.CpuMs, Figures->IdleAfter.Switches, Figures->RssMiB,
                    Figures->Missed > 0
                        ? (" " + std::to_string(Figures->Missed) + " unheard").c_str()
                        : "");
    }
}

// The server killed and started again, Restarts times under one running client, with a press
// while it is down: the latency of the first press once it answers again.
TFigures MeasureRestarts(const TClient& Client, TSoundServer& Server) {
    TFigures Figures;
    TXServer X;
    X.MoveTo(X.Width() / 2, X.Height() / 2);
    const std::unique_ptr<TChild> Program = Client.Start(X, Server.Environment());
    std::this_thread::sleep_for(1s);
    for (int Restart = 0; Restart < Restarts; ++Restart) {
        Server.Kill();
        X.Button(1, true);
        X.Button(1, false);
        std::this_thread::sleep_for(200ms);
        if (!StartWithSink(Server)) {
            std::fprintf(stderr, "the sound server did not start again\n");
            break;
        }
        TRecorder Recorder(Server);
        // The monitor's latency, which every sample's time rests on, is far off for about a
        // second after the sink is loaded. Pimzel does nothing meanwhile: it connects again
        // only on the press.
        Recorder.AwaitRecording();
        std::this_thread::sleep_for(RecorderSettles);
        if (const double Latency = Press(X, Recorder, Figures); !std::isnan(Latency)) {
            Figures.First.push_back(Latency);
        }
        std::this_thread::sleep_for(SoundOver);
    }
    Program->Terminate(5s);
    return Figures;
}

} // namespace

int main() {
    const TTempDir Dir;
    const fs::path Tone = Dir.Path() / "tone.wav";
    {
        const std::vector<std::uint8_t> Wave = ToneWave(660, ToneMilliseconds);
        std::ofstream(Tone, std::ios::binary)
            .write(reinterpret_cast<const char*>(Wave.data()),
                   static_cast<std::streamsize>(Wave.size()));
    }
    // The program, its X11 backend and its sound modules in a folder of their own, with settings
    // naming the tone.
    const fs::path Program = Dir.Path() / "pimzel";
    fs::copy_file(PimzelExecutable(), Program);
    for (const char* Module : {"pimzel-x11.so", "pimzel-sound.so", "pimzel-sound-card.so"}) {
        fs::copy_file(fs::path(PimzelExecutable()).replace_filename(Module), Dir.Path() / Module);
    }
    std::ofstream(Dir.Path() / "pimzel.ini") << "[Sound]\nleft=" << Tone.string() << "\n";

    const TClient Floor{[&](TXServer& X, const TEnvironment& Environment) {
        TEnvironment All = X.ClientEnvironment();
        All.insert(Environment.begin(), Environment.end());
        auto Child =
            std::make_unique<TChild>(FLOOR_CLIENT, std::vector<std::string>{Tone.string()}, All);
        WaitFor([&] { return X.FindWindow("SoundFloorClient").has_value(); }, 10s);
        return Child;
    }};
    const TClient Pimzel{[&](TXServer& X, const TEnvironment& Environment) {
        TEnvironment All = X.ClientEnvironment();
        All.insert(Environment.begin(), Environment.end());
        std::vector<std::string> Arguments;
        auto Child = std::make_unique<TChild>(Program.string(), Arguments, All);
        WaitFor([&] { return X.FindWindow("Pimzel").has_value(); }, 10s);
        return Child;
    }};

    std::printf("| server | client | first press (median of %d, min–max) | later presses, median / "
                "max of %d | idle 10 s before any press: CPU / switches | idle 10 s after one | "
                "RSS after a press |\n"
                "|---|---|---|---|---|---|---|\n",
                Starts, LaterPresses);
    std::vector<std::pair<const char*, TFigures>> AfterRestarts;
    for (const bool PipeWire : {false, true}) {
        const TTempDir ServerDir;
        TSoundServer Server(PipeWire, ServerDir.Path());
        const char* Name = PipeWire ? "PipeWire" : "PulseAudio";
        if (!StartWithSink(Server)) {
            std::fprintf(stderr, "%s did not start\n", Name);
            continue;
        }
        {
            TRecorder Recorder(Server);
            const TFigures FloorFigures = Measure(Floor, Server, Recorder);
            const TFigures PimzelFigures = Measure(Pimzel, Server, Recorder);
            PrintRow(Name, FloorFigures, PimzelFigures);
            std::fflush(stdout);
        }
        AfterRestarts.emplace_back(Name, MeasureRestarts(Pimzel, Server));
    }
    std::printf("\n| server | Pimzel's first press once the server answers again, median of %d "
                "(min–max) |\n|---|---|\n",
                Restarts);
    for (const auto& [Name, Figures] : AfterRestarts) {
        std::printf(
            "| %s | %.1f ms (%.1f–%.1f)%s |\n", Name, Median(Figures.First),
            Figures.First.empty() ? NAN
                                  : *std::min_element(Figures.First.begin(), Figures.First.end()),
            Max(Figures.First),
            Figures.Missed > 0 ? (" " + std::to_string(Figures.Missed) + " unheard").c_str() : "");
    }
}
