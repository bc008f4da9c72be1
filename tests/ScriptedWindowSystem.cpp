#include "tests/ScriptedWindowSystem.h"

#include <utility>

TMemoryWindow::TMemoryWindow(TWindowId Id, TWindowSettings Settings, int Width, int Height)
    : FId(Id), FSettings(std::move(Settings)),
      FPixels(static_cast<std::size_t>(Width * Height), TPixelFormat{}.Pack(FSettings.Color)),
      FDevice({FPixels.data(), Width, Height, Width, {}}) {}

void TMemoryWindow::Refill(const TRect& Area) {
    FillRect(FDevice.Surface(), Intersect(Area, FDevice.Bounds()), FSettings.Color);
}

void TScriptedWindowSystem::Push(TWindowEvent Event) {
    Event.Time = ++FClock;
    if (Event.Window == 0 && !FWindows.empty()) {
        Event.Window = FWindows.front()->Id();
    }
    FScript.emplace_back(Event);
}

void TScriptedWindowSystem::Move(int X, int Y) {
    Push({.Kind = TWindowEventKind::MouseMove, .X = X, .Y = Y});
}

void TScriptedWindowSystem::Press(TMouseButton Button, TShiftState Shift) {
    Push({.Kind = TWindowEventKind::MouseDown, .Shift = Shift, .Button = Button});
}

void TScriptedWindowSystem::KeyDown(Word Key, TShiftState Shift, bool Repeat) {
    Push({.Kind = TWindowEventKind::KeyDown, .Shift = Shift, .Key = Key, .Repeat = Repeat});
}

void TScriptedWindowSystem::KeyUp(Word Key, TShiftState Shift) {
    Push({.Kind = TWindowEventKind::KeyUp, .Shift = Shift, .Key = Key});
}

void TScriptedWindowSystem::Type(Word Key, TShiftState Shift) {
    KeyDown(Key, Shift);
    KeyUp(Key, Shift);
}

void TScriptedWindowSystem::Close() {
    Push({.Kind = TWindowEventKind::Close});
}

void TScriptedWindowSystem::Quit() {
    Push({.Kind = TWindowEventKind::Quit});
}

void TScriptedWindowSystem::Then(std::function<void()> Action) {
    FScript.emplace_back(std::move(Action));
}

void TScriptedWindowSystem::Expose(const TRect& Area) {
    Then([this, Area] { Window().Refill(Area); });
}

std::size_t TScriptedWindowSystem::Take(std::span<TWindowEvent> Batch) {
    std::size_t Count = 0;
    while (Count < Batch.size() && !FScript.empty()) {
        if (auto* Event = std::get_if<TWindowEvent>(&FScript.front())) {
            Batch[Count++] = *Event;
            FScript.pop_front();
            continue;
        }
        // An action ends the batch: the events before it are handled first.
        if (Count > 0) {
            break;
        }
        const std::function<void()> Action = std::get<std::function<void()>>(FScript.front());
        FScript.pop_front();
        Action();
    }
    return Count;
}

void TScriptedWindowSystem::Wait() {
    if (FScript.empty()) {
        ++DryWaits;
        Quit();
    }
}

std::unique_ptr<TNativeWindow>
TScriptedWindowSystem::CreateWindow(const TWindowSettings& Settings) {
    auto Window = std::make_unique<TMemoryWindow>(FNextId++, Settings, ScreenWidth, ScreenHeight);
    FWindows.push_back(Window.get());
    return Window;
}

TMessageBoxResult TScriptedWindowSystem::ShowMessageBox(TNativeWindow*, std::string_view Text,
                                                        std::string_view Caption, int Flags) {
    Boxes.push_back({std::string(Text), std::string(Caption), Flags});
    if (WhileBoxIsUp) {
        WhileBoxIsUp();
    }
    return {BoxResult, ++FClock};
}
