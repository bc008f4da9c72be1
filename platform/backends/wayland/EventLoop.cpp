#include "platform/backends/wayland/EventLoop.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/backends/wayland/Connection.h"
#include "platform/backends/wayland/input/Keyboard.h"

namespace {

// Take reads the connection at most this many times before it hands out a batch. Each read
// takes up to the 4 KiB the library reads at once, so the bound lies far above what a batch
// uses; it only keeps a flood from holding the loop.
constexpr int MaxReadsPerBatch = 64;
// Fewer events than that come from a read that did not fill the library's 4 KiB for it: a
// motion with its pointer frame takes 28 bytes, so a full read brings some 140.
constexpr std::size_t FewEvents = 16;

} // namespace

TWlEventLoop::TWlEventLoop(TWlConnection& Connection, const TWlWindows& Windows)
    : FConnection(Connection), FWindows(Windows) {}

std::size_t TWlEventLoop::Take(std::span<TWindowEvent> Batch) {
    // The compositor drops a client that falls behind reading (its buffer for it is small), so
    // what has come is read in before every batch, however many are still queued here. Right
    // after Wait read a few events, the read emptied the socket and a poll would find nothing;
    // after a read of many, more may be waiting.
    if (!std::exchange(FJustRead, false) || FEvents.size() >= FewEvents) {
        for (int Read = 0; Read < MaxReadsPerBatch && WaitOnce(0); ++Read) {
        }
    }
    const std::size_t Count = std::min(Batch.size(), FEvents.size());
    std::copy_n(FEvents.begin(), Count, Batch.begin());
    FEvents.erase(FEvents.begin(), FEvents.begin() + static_cast<std::ptrdiff_t>(Count));
    return Count;
}

void TWlEventLoop::Wait() {
    while (FEvents.empty()) {
        // It sleeps without end unless a window has a spare buffer to give back.
        int TimeoutMs = -1;
        for (const auto& [Surface, Window] : FWindows) {
            const int Rest = Window->RestTimeoutMs();
            if (Rest >= 0 && (TimeoutMs < 0 || Rest < TimeoutMs)) {
                TimeoutMs = Rest;
            }
        }
        WaitOnce(TimeoutMs);
        FJustRead = true;
    }
}

void TWlEventLoop::Push(const TWindowEvent& Event) {
    FEvents.push_back(Event);
}

bool TWlEventLoop::WaitOnce(int TimeoutMs) {
    TWlKeyboard* Keyboard = FConnection.Keyboard();
    std::array<pollfd, 2> Others{{{FQuitSignals.Fd(), POLLIN, 0},
                                  {Keyboard != nullptr ? Keyboard->RepeatFd() : -1, POLLIN, 0}}};
    const bool Read = FConnection.Wait(Others, TimeoutMs);
    if ((Others[0].revents & POLLIN) != 0) {
        FQuitSignals.Drain();
    }
    if (FQuitSignals.Take()) {
        Push({.Kind = TWindowEventKind::Quit});
    }
    // The keyboard may have gone while the compositor's events were handled.
    Keyboard = FConnection.Keyboard();
    if ((Others[1].revents & POLLIN) != 0 && Keyboard != nullptr) {
        Keyboard->Repeat();
    }
    for (const auto& [Surface, Window] : FWindows) {
        // A frame that came, or a new scale, may let what is drawn go now.
        Window->Present();
    }
    return Read;
}
