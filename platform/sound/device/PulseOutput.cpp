#include "platform/sound/device/PulseOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr unsigned StartRate = 48000;
// The server holds this much ahead of what is heard: what a press waits for at most.
constexpr pa_usec_t TargetLatencyUs = 10'000;
// A server that accepts the connection but does not answer is given up on after this.
constexpr pa_usec_t AnswerTimeoutUs = 3'000'000;
// This much of a sound is written at once on a press; the rest follows as the server asks for it.
constexpr std::size_t FirstWriteSeconds = 1;

// The threaded main loop's lock, held for a scope.
class TLoopLock {
public:
    explicit TLoopLock(pa_threaded_mainloop* Loop) : FLoop(Loop) {
        pa_threaded_mainloop_lock(FLoop);
    }
    ~TLoopLock() { pa_threaded_mainloop_unlock(FLoop); }
    TLoopLock(const TLoopLock&) = delete;
    TLoopLock& operator=(const TLoopLock&) = delete;

private:
    pa_threaded_mainloop* FLoop;
};

void Forget(pa_operation* Operation) {
    if (Operation != nullptr) {
        pa_operation_unref(Operation);
    }
}

// The stream starts corked and stays so whenever nothing plays: a corked stream costs neither
// the server nor us a single wake-up. It asks for no prebuffering, so a sound starts with its
// first write.
class TPulseOutput final : public TSoundOutput {
public:
    TPulseOutput() : FLoop(pa_threaded_mainloop_new()) {}

    ~TPulseOutput() override {
        if (FLoop == nullptr) {
            return;
        }
        pa_threaded_mainloop_stop(FLoop);
        CloseStream();
        if (FContext != nullptr) {
            pa_context_disconnect(FContext);
            pa_context_unref(FContext);
        }
        pa_threaded_mainloop_free(FLoop);
    }
    TPulseOutput(const TPulseOutput&) = delete;
    TPulseOutput& operator=(const TPulseOutput&) = delete;

    // Whether the server answers. A server without a sink to play on answers too: its presses
    // stay silent, and each one asks again for a stream, which plays once a sink is back.
    bool Connect() {
        if (FLoop == nullptr || pa_threaded_mainloop_start(FLoop) < 0) {
            return false;
        }
        const TLoopLock Lock(FLoop);
        FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), "Pimzel");
        if (FContext == nullptr) {
            return false;
        }
        pa_context_set_state_callback(FContext, Signal, this);
        // No server is started for us: where none runs, the sound card plays.
        if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            !AwaitSettled([this] { return ContextSettled(); }) ||
            pa_context_get_state(FContext) != PA_CONTEXT_READY) {
            return false;
        }
        OpenStream();
        return true;
    }

    bool Alive() override {
        const TLoopLock Lock(FLoop);
        return pa_context_get_state(FContext) == PA_CONTEXT_READY;
    }

    void Play(const TSamples& Sound) override {
        const TLoopLock Lock(FLoop);
        if (!StreamReady() && !OpenStream()) {
            return;
        }
        if (Sound.Rate != FRate) {
            pa_operation* RateChange =
                pa_stream_update_sample_rate(FStream, Sound.Rate, nullptr, nullptr);
            if (RateChange != nullptr) {
                pa_operation_unref(RateChange);
                FRate = Sound.Rate;
            }
        }
        // What the server still holds of the sound before goes; the new one is written where
        // the server reads next.
        Forget(pa_stream_flush(FStream, nullptr, nullptr));
        FSound = Sound;
        FPlaying = true;
        FWritten = 0;
        Write(std::min(Sound.Bytes(), FirstWriteSeconds * Sound.Rate * FrameBytes),
              PA_SEEK_RELATIVE_ON_READ);
        Forget(pa_stream_cork(FStream, 0, nullptr, nullptr));
    }

    void Rest() override {
        const TLoopLock Lock(FLoop);
        FPlaying = false;
        if (!StreamReady()) {
            return;
        }
        Forget(pa_stream_cork(FStream, 1, nullptr, nullptr));
        Forget(pa_stream_flush(FStream, nullptr, nullptr));
    }

private:
    static constexpr std::size_t FrameBytes = TSamples::Channels * sizeof(std::int16_t);

    bool StreamReady() const {
        return FStream != nullptr && pa_stream_get_state(FStream) == PA_STREAM_READY;
    }

    // A stream of our own on the server's default sink, in place of one the server ended (its
    // sink went). False where the server has no sink to give it.
    bool OpenStream() {
        CloseStream();
        const pa_sample_spec Spec{PA_SAMPLE_S16NE, StartRate, TSamples::Channels};
        FStream = pa_stream_new(FContext, "Button sounds", &Spec, nullptr);
        if (FStream == nullptr) {
            return false;
        }
        FRate = StartRate;
        pa_stream_set_state_callback(FStream, Signal, this);
        pa_stream_set_write_callback(FStream, Writable, this);
        const auto Unset = static_cast<std::uint32_t>(-1);
        const pa_buffer_attr Buffer{
            Unset, static_cast<std::uint32_t>(pa_usec_to_bytes(TargetLatencyUs, &Spec)), 0, Unset,
            Unset};
        const auto Flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_VARIABLE_RATE);
        return pa_stream_connect_playback(FStream, nullptr, &Buffer, Flags, nullptr, nullptr) ==
                   0 &&
               AwaitSettled([this] { return StreamSettled(); }) && StreamReady();
    }

    void CloseStream() {
        if (FStream != nullptr) {
            pa_stream_set_state_callback(FStream, nullptr, nullptr);
            pa_stream_set_write_callback(FStream, nullptr, nullptr);
            pa_stream_disconnect(FStream);
            pa_stream_unref(FStream);
            FStream = nullptr;
        }
    }

    // Writes up to Bytes more of the sound playing.
    void Write(std::size_t Bytes, pa_seek_mode_t Seek) {
        if (!FPlaying) {
            return;
        }
        const std::size_t Count =
            std::min(Bytes, FSound.Bytes() - FWritten) / FrameBytes * FrameBytes;
        if (Count == 0) {
            return;
        }
        const auto* Data = reinterpret_cast<const std::uint8_t*>(FSound.Interleaved.data());
        if (pa_stream_write(FStream, Data + FWritten, Count, nullptr, 0, Seek) == 0) {
            FWritten += Count;
        }
    }

    // Waits, under the lock, until Settled says yes, or gives up on a server that accepted us
    // but does not answer.
    template <typename Condition> bool AwaitSettled(Condition Settled) {
        FTimedOut = false;
        pa_mainloop_api* Api = pa_threaded_mainloop_get_api(FLoop);
        pa_time_event* Timeout =
            pa_context_rttime_new(FContext, pa_rtclock_now() + AnswerTimeoutUs, TimedOut, this);
        while (!Settled() && !FTimedOut) {
            pa_threaded_mainloop_wait(FLoop);
        }
        if (Timeout != nullptr) {
            // The loop sleeps until the deadline of a timer freed from outside it, and would
            // wake for nothing seconds later, when all is idle: it is woken now instead, to
            // reckon its sleep again.
            Api->time_free(Timeout);
            pa_mainloop_api_once(Api, Nothing, nullptr);
        }
        return !FTimedOut;
    }

    bool ContextSettled() const {
        const pa_context_state_t State = pa_context_get_state(FContext);
        return State == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(State);
    }

    bool StreamSettled() const {
        const pa_stream_state_t State = pa_stream_get_state(FStream);
        return State == PA_STREAM_READY || !PA_STREAM_IS_GOOD(State);
    }

    static void Signal(pa_context*, void* Self) { static_cast<TPulseOutput*>(Self)->Wake(); }
    static void Signal(pa_stream*, void* Self) { static_cast<TPulseOutput*>(Self)->Wake(); }
    static void TimedOut(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* Self) {
        static_cast<TPulseOutput*>(Self)->FTimedOut = true;
        static_cast<TPulseOutput*>(Self)->Wake();
    }
    static void Nothing(pa_mainloop_api*, void*) {}
    static void Writable(pa_stream*, std::size_t Bytes, void* Self) {
        static_cast<TPulseOutput*>(Self)->Write(Bytes, PA_SEEK_RELATIVE);
    }
    void Wake() { pa_threaded_mainloop_signal(FLoop, 0); }

    pa_threaded_mainloop* FLoop;
    pa_context* FContext = nullptr;
    pa_stream* FStream = nullptr;
    bool FTimedOut = false;
    unsigned FRate = StartRate;
    // The main loop's lock guards these: the sound playing (a copy of our own, since the server
    // asks for the rest of it long after Play), and how much of it the server has.
    TSamples FSound;
    bool FPlaying = false;
    std::size_t FWritten = 0;
};

} // namespace

std::unique_ptr<TSoundOutput> ConnectPulseOutput() {
    auto Output = std::make_unique<TPulseOutput>();
    if (!Output->Connect()) {
        return nullptr;
    }
    return Output;
}
