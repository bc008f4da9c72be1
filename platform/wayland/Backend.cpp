#include "platform/wayland/Backend.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "platform/MessageBoxLayout.h"
#include "platform/PlatformError.h"
#include "platform/QuitSignals.h"
#include "platform/wayland/BoxSurface.h"
#include "platform/wayland/Connection.h"
#include "platform/wayland/InputSink.h"
#include "platform/wayland/Seat.h"
#include "platform/wayland/TextRenderer.h"
#include "platform/wayland/Window.h"

namespace {

// The box's text, as desktops size their dialogs' text at 96 dpi.
constexpr double BoxFontPoints = 10;
constexpr double BaseDpi = 96;
// Reads of the connection before a batch at most (each takes up to the 4 KiB the library reads
// at once): bounded, and far more than a batch uses.
constexpr int MaxReadsPerBatch = 64;

bool ClosesBox(Word Key) {
    return Key == VK_RETURN || Key == VK_SPACE || Key == VK_ESCAPE;
}

// The layer on a Wayland compositor.
class TWaylandWindowSystem : public TWindowSystem, private TInputSink {
public:
    TWaylandWindowSystem();
    ~TWaylandWindowSystem() override;

    std::size_t Take(std::span<TWindowEvent> Batch) override;
    void Wait() override;
    std::unique_ptr<TNativeWindow> CreateWindow(const TWindowSettings& Settings) override;
    TMessageBoxResult ShowMessageBox(TNativeWindow* Owner, std::string_view Text,
                                     std::string_view Caption, int Flags) override;

private:
    class TWindowHandle;
    void Deliver(wl_surface* Surface, const TWindowEvent& Event) override;
    void ButtonReleased(wl_surface* Surface, TMouseButton Button, TEventTime Time, int X,
                        int Y) override;
    // Waits once for the compositor, the key repeat or a quit signal, and handles what came;
    // true if the compositor sent something.
    bool WaitOnce(int TimeoutMs);
    // The seat's keyboard, while there is one.
    TKeyboard* SeatKeyboard() const;
    void Push(TWindowEvent Event);
    void BoxInput(wl_surface* Surface, const TWindowEvent& Event);
    void RepaintBox();

    TConnection FConnection;
    TQuitSignals FQuitSignals;
    std::vector<TWaylandWindow*> FWindows;
    TWindowId FNextId = 1;
    std::deque<TWindowEvent> FEvents;
    // The boxes' font, opened with the first box at the resolution it was for.
    std::unique_ptr<TTextRenderer> FFont;
    double FFontDpi = 0;
    // The box being shown, and how it ended.
    TBoxSurface* FBox = nullptr;
    TMessageBoxInput* FBoxInput = nullptr;
    std::optional<TEventTime> FBoxClosedAt;
};

// A window that leaves the backend's list when it goes.
class TWaylandWindowSystem::TWindowHandle : public TWaylandWindow {
public:
    TWindowHandle(TWaylandWindowSystem& System, TWindowId Id, const TWindowSettings& Settings)
        : TWaylandWindow(System.FConnection, Id, Settings), FSystem(System) {
        FSystem.FWindows.push_back(this);
    }
    ~TWindowHandle() override { std::erase(FSystem.FWindows, this); }

private:
    TWaylandWindowSystem& FSystem;
};

TWaylandWindowSystem::TWaylandWindowSystem() {
    if (FConnection.Seat() != nullptr) {
        FConnection.Seat()->SetSink(this);
    }
}

TWaylandWindowSystem::~TWaylandWindowSystem() {
    if (FConnection.Seat() != nullptr) {
        FConnection.Seat()->SetSink(nullptr);
    }
}

std::size_t TWaylandWindowSystem::Take(std::span<TWindowEvent> Batch) {
    // The compositor drops a client that falls behind reading (its buffer for it is small), so
    // what has come is read in before every batch, however many are still queued here.
    for (int Read = 0; Read < MaxReadsPerBatch && WaitOnce(0); ++Read) {
    }
    const std::size_t Count = std::min(Batch.size(), FEvents.size());
    std::copy_n(FEvents.begin(), Count, Batch.begin());
    FEvents.erase(FEvents.begin(), FEvents.begin() + static_cast<std::ptrdiff_t>(Count));
    return Count;
}

void TWaylandWindowSystem::Wait() {
    while (FEvents.empty()) {
        WaitOnce(-1);
    }
}

bool TWaylandWindowSystem::WaitOnce(int TimeoutMs) {
    TKeyboard* Keyboard = SeatKeyboard();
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
    Keyboard = SeatKeyboard();
    if ((Others[1].revents & POLLIN) != 0 && Keyboard != nullptr) {
        Keyboard->Repeat();
    }
    for (TWaylandWindow* Window : FWindows) {
        if (Window->TakeCloseRequest()) {
            Push({.Kind = TWindowEventKind::Close, .Window = Window->Id()});
        }
        if (Window->TakeShown()) {
            Push({.Kind = TWindowEventKind::Shown, .Window = Window->Id()});
        }
        // A frame that came, or a new scale, may let what is drawn go now.
        Window->Present();
    }
    return Read;
}

TKeyboard* TWaylandWindowSystem::SeatKeyboard() const {
    return FConnection.Seat() != nullptr ? FConnection.Seat()->Keyboard() : nullptr;
}

void TWaylandWindowSystem::Push(TWindowEvent Event) {
    FEvents.push_back(Event);
}

std::unique_ptr<TNativeWindow> TWaylandWindowSystem::CreateWindow(const TWindowSettings& Settings) {
    return std::make_unique<TWindowHandle>(*this, FNextId++, Settings);
}

void TWaylandWindowSystem::Deliver(wl_surface* Surface, const TWindowEvent& Event) {
    if (FBox != nullptr) {
        BoxInput(Surface, Event);
        return;
    }
    for (TWaylandWindow* Window : FWindows) {
        if (Window->Surface() == Surface) {
            TWindowEvent Routed = Event;
            Routed.Window = Window->Id();
            Push(Routed);
            return;
        }
    }
}

void TWaylandWindowSystem::ButtonReleased(wl_surface* Surface, TMouseButton Button, TEventTime Time,
                                          int X, int Y) {
    if (FBox == nullptr || Button != mbLeft) {
        return;
    }
    if (FBoxInput->PointerReleased(Surface == FBox->Surface() && FBox->OnButton(X, Y))) {
        FBoxClosedAt = Time;
    } else {
        RepaintBox();
    }
}

void TWaylandWindowSystem::RepaintBox() {
    FBox->Paint(FBoxInput->ButtonLooksPressed());
}

// While the box is up it has all the input: the window under it gets none.
void TWaylandWindowSystem::BoxInput(wl_surface* Surface, const TWindowEvent& Event) {
    const bool OnButton = Surface == FBox->Surface() && FBox->OnButton(Event.X, Event.Y);
    const bool LookedPressed = FBoxInput->ButtonLooksPressed();
    switch (Event.Kind) {
    case TWindowEventKind::KeyDown:
        if (FBoxInput->KeyPressed(Event.Key, ClosesBox(Event.Key) && !Event.Repeat)) {
            FBoxClosedAt = Event.Time;
        }
        return;
    case TWindowEventKind::KeyUp:
        FBoxInput->KeyReleased(Event.Key);
        return;
    case TWindowEventKind::MouseDown:
        if (Event.Button == mbLeft) {
            FBoxInput->PointerPressed(OnButton);
        }
        break;
    case TWindowEventKind::MouseMove:
        FBoxInput->PointerMoved(OnButton);
        break;
    case TWindowEventKind::Close:
    case TWindowEventKind::Quit:
    case TWindowEventKind::Shown:
        return;
    }
    if (FBoxInput->ButtonLooksPressed() != LookedPressed) {
        RepaintBox();
    }
}

TMessageBoxResult TWaylandWindowSystem::ShowMessageBox(TNativeWindow* Owner, std::string_view Text,
                                                       std::string_view Caption, int Flags) {
    // A subsurface has no title bar for the caption, and the one button needs no flags.
    static_cast<void>(Flags);
    auto* Window = dynamic_cast<TWaylandWindow*>(Owner);
    if (Window == nullptr && !FWindows.empty()) {
        Window = FWindows.front();
    }
    try {
        if (Window == nullptr) {
            throw EPlatformError("no window to show it on");
        }
        const double Dpi = BaseDpi * Window->ScaleFactor();
        if (FFont == nullptr || FFontDpi != Dpi) {
            FFont = std::make_unique<TTextRenderer>(BoxFontPoints, Dpi);
            FFontDpi = Dpi;
        }
    } catch (const EPlatformError&) {
        return WriteMessageToStderr(Text, Caption);
    }
    TBoxSurface Box(FConnection, *Window, *FFont, Text);
    TKeyboard* Keyboard = SeatKeyboard();
    TMessageBoxInput Input(Keyboard != nullptr ? Keyboard->HeldKeys() : std::vector<unsigned>{});
    FBox = &Box;
    FBoxInput = &Input;
    FBoxClosedAt.reset();
    Box.Paint(false);
    // The session ending, or the compositor closing the window, ends the box too: the program
    // then goes as it was asked to.
    bool Ending = false;
    while (!FBoxClosedAt && !Ending) {
        WaitOnce(-1);
        Ending = std::any_of(FEvents.begin(), FEvents.end(),
                             [](const TWindowEvent& Event) { return !Event.IsInput(); });
    }
    FBox = nullptr;
    FBoxInput = nullptr;
    if (!FBoxClosedAt) {
        return {};
    }
    return {IDOK, *FBoxClosedAt};
}

} // namespace

std::unique_ptr<TWindowSystem> OpenWaylandWindowSystem() {
    return std::make_unique<TWaylandWindowSystem>();
}

TWindowSystem* PimzelOpenWaylandWindowSystemV1() {
    return OpenWaylandWindowSystem().release();
}
