// The floor for button-press latency: a bare Xlib window and one low-latency PulseAudio stream
// opened at start; each ButtonPress writes the sound where the server reads next. Nothing a
// program could do starts a sound sooner.
//   SoundFloorClient <sound.wav>   (16-bit PCM, 48 kHz stereo)
#include <X11/Xlib.h>
#include <pulse/pulseaudio.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr pa_usec_t TargetLatencyUs = 10'000;
// The header is skipped by size and never parsed, so the samples must begin at byte 44 and already
// be in the stream's format.
constexpr std::size_t WaveHeaderBytes = 44;

// Global so that both Signal callbacks can reach it; OpenStream sets it before it registers
// either.
pa_threaded_mainloop* Loop = nullptr;

// Runs on the loop's own thread and wakes the wait in OpenStream, which then reads the state
// again.
void Signal(pa_context*, void*) {
    pa_threaded_mainloop_signal(Loop, 0);
}
void Signal(pa_stream*, void*) {
    pa_threaded_mainloop_signal(Loop, 0);
}

pa_stream* OpenStream() {
    Loop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_start(Loop);
    // The loop's thread is already running, so the lock is held through the setup; each wait below
    // releases it while sleeping, or no callback could run.
    pa_threaded_mainloop_lock(Loop);
    pa_context* Context = pa_context_new(pa_threaded_mainloop_get_api(Loop), "SoundFloorClient");
    pa_context_set_state_callback(Context, Signal, nullptr);
    pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    while (PA_CONTEXT_IS_GOOD(pa_context_get_state(Context)) &&
           pa_context_get_state(Context) != PA_CONTEXT_READY) {
        pa_threaded_mainloop_wait(Loop);
    }
    const pa_sample_spec Spec{PA_SAMPLE_S16LE, 48000, 2};
    pa_stream* Stream = pa_stream_new(Context, "floor", &Spec, nullptr);
    pa_stream_set_state_callback(Stream, Signal, nullptr);
    const auto Unset = static_cast<std::uint32_t>(-1);
    // 10 ms at 48,000 frames of 4 bytes a second is 1920 bytes of target length. Zero prebuffering
    // lets the stream run while empty, so a press need not fill a buffer before it is heard.
    const pa_buffer_attr Buffer{
        Unset, static_cast<std::uint32_t>(pa_usec_to_bytes(TargetLatencyUs, &Spec)), 0, Unset,
        Unset};
    pa_stream_connect_playback(Stream, nullptr, &Buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                               nullptr);
    while (PA_STREAM_IS_GOOD(pa_stream_get_state(Stream)) &&
           pa_stream_get_state(Stream) != PA_STREAM_READY) {
        pa_threaded_mainloop_wait(Loop);
    }
    const bool Ready = pa_stream_get_state(Stream) == PA_STREAM_READY;
    pa_threaded_mainloop_unlock(Loop);
    return Ready ? Stream : nullptr;
}

} // namespace

int main(int Count, char** Arguments) {
    if (Count != 2) {
        std::fprintf(stderr, "usage: SoundFloorClient <sound.wav>\n");
        return 2;
    }
    std::ifstream File(Arguments[1], std::ios::binary);
    // Read whole before the window exists, so a press waits for no disk. A file that cannot be
    // opened leaves this empty, and the size check below ends the program.
    const std::vector<char> Wave{std::istreambuf_iterator<char>(File), {}};
    Display* Connection = XOpenDisplay(nullptr);
    pa_stream* Stream = OpenStream();
    if (Connection == nullptr || Stream == nullptr || Wave.size() <= WaveHeaderBytes) {
        std::fprintf(stderr, "SoundFloorClient: no display, sound server or sound\n");
        return 1;
    }
    const int ScreenNumber = DefaultScreen(Connection);
    const Window Surface = XCreateSimpleWindow(Connection, RootWindow(Connection, ScreenNumber), 0,
                                               0, DisplayWidth(Connection, ScreenNumber),
                                               DisplayHeight(Connection, ScreenNumber), 0, 0,
                                               WhitePixel(Connection, ScreenNumber));
    XStoreName(Connection, Surface, "SoundFloorClient");
    XSelectInput(Connection, Surface, ButtonPressMask);
    XMapWindow(Connection, Surface);
    for (;;) {
        XEvent Event;
        // Also sends the requests still buffered, the mapping of the window among them, before it
        // blocks.
        XNextEvent(Connection, &Event);
        if (Event.type == ButtonPress) {
            pa_threaded_mainloop_lock(Loop);
            // Drops what is still queued of an earlier press. Releasing the operation does not
            // cancel it.
            if (pa_operation* Flush = pa_stream_flush(Stream, nullptr, nullptr)) {
                pa_operation_unref(Flush);
            }
            // With prebuffering off, the read position moves on through silence, so the offset of
            // 0 counts from there and not from the last write's end.
            pa_stream_write(Stream, Wave.data() + WaveHeaderBytes, Wave.size() - WaveHeaderBytes,
                            nullptr, 0, PA_SEEK_RELATIVE_ON_READ);
            pa_threaded_mainloop_unlock(Loop);
        }
    }
}
