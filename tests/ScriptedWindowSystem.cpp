/*
 * Plays a script of events and actions to the layer from one queue. The input helpers append to
 * its end, Take hands events out in batches and runs the actions between them, and Wait adds a
 * Quit when the queue is empty. Showing a dialog puts steps at the front instead, so its
 * activation and the recording of its pixels come before whatever was already queued. Callers own
 * the windows made here, and a dialog uses the system again when destroyed, so the system must
 * outlive it.
 */
#include "tests/ScriptedWindowSystem.h"

#include <algorithm>
#include <utility>

#include "platform/core/PlatformError.h"
#include "platform/input/KeyCodes.h"

TShownBox ExpectedBox(std::string_view Text, std::string_view Caption) {
    TMessageBoxPicture Picture = PaintMessageBoxPicture(Text, Caption, 1.0, true);
    return {std::string(Caption), Picture.Width, Picture.Height, std::move(Picture.Pixels)};
}

// FDevice points into FPixels, so that vector must be filled first and never reallocated. The
// colour comes from FSettings because Settings has been moved from by then.
TMemoryWindow::TMemoryWindow(TWindowId Id, TWindowSettings Settings, int Width, int Height)
    : FId(Id), FSettings(std::move(Settings)),
      FPixels(static_cast<std::size_t>(Width * Height), TPixelFormat{}.Pack(FSettings.Color)),
      FDevice({FPixels.data(), Width, Height, Width, {}}) {}

// A dialog, of its own size, listed while it lives.
class TScriptedWindowSystem::TDialog : public TMemoryWindow {
public:
    TDialog(TScriptedWindowSystem& System, TWindowId Id, const TWindowSettings& Settings)
        : TMemoryWindow(Id, Settings, Settings.Restored.Width(), Settings.Restored.Height()),
          FSystem(System) {
        FSystem.FDialogs.push_back(this);
    }
    // Leaving the list lets a recording step still in the queue find that its dialog is gone.
    ~TDialog() override { std::erase(FSystem.FDialogs, this); }

    void Show() override {
        TMemoryWindow::Show();
        FSystem.DialogShown(Id());
    }

private:
    TScriptedWindowSystem& FSystem;
};

void TMemoryWindow::Refill(const TRect& Area) {
    FillRect(FDevice.Surface(), Intersect(Area, FDevice.Bounds()), FSettings.Color);
}

// The time is given on pushing, not on taking: with FClock at 1000 the first event gets 1001. If
// no window exists yet, Window stays 0.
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

// The window is looked up when the step runs, so this may be scripted before the window is made.
void TScriptedWindowSystem::Expose(const TRect& Area) {
    Then([this, Area] { Window().Refill(Area); });
}

// With two events, an action and a third event queued, and room for all, the first call returns 2;
// the next runs the action and returns 1. It returns 0 if only actions were left.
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
        // Taken off the queue before it runs, since an action may itself add steps at the front,
        // as showing a dialog does; popping afterwards would remove the wrong one.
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
    if (Settings.Kind == wkDialog) {
        if (!MakesDialogs) {
            throw EPlatformError("no dialogs on this window system");
        }
        // Dialogs share the id counter but stay out of FWindows, so an event that names no window
        // never goes to one.
        return std::make_unique<TDialog>(*this, FNextId++, Settings);
    }
    auto Window = std::make_unique<TMemoryWindow>(FNextId++, Settings, ScreenWidth, ScreenHeight);
    FWindows.push_back(Window.get());
    return Window;
}

// The dialog comes up before anything else the script holds and gets the keyboard; once it
// looks so, the box is noted as it shows, what the test does while it is up happens, and the user
// presses Return on it.
void TScriptedWindowSystem::DialogShown(TWindowId Id) {
    // This step is put in front first and the activation after it, so the activation is taken
    // first. As Take ends a batch before an action, the activation is handled before the pixels
    // are copied.
    FScript.emplace_front([this, Id] {
        const auto Found = std::find_if(FDialogs.begin(), FDialogs.end(),
                                        [Id](const TDialog* Each) { return Each->Id() == Id; });
        if (Found == FDialogs.end()) {
            return;
        }
        const TWindowSettings& Settings = (*Found)->Settings();
        Boxes.push_back({Settings.Title, Settings.Restored.Width(), Settings.Restored.Height(),
                         (*Found)->Pixels()});
        if (WhileBoxIsUp) {
            WhileBoxIsUp();
        }
        // These go to the back of the queue: events already scripted reach the layer while the box
        // is up, before Return does.
        Push({.Kind = TWindowEventKind::KeyDown, .Window = Id, .Key = VK_RETURN});
        Push({.Kind = TWindowEventKind::KeyUp, .Window = Id, .Key = VK_RETURN});
    });
    FScript.emplace_front(
        TWindowEvent{.Kind = TWindowEventKind::Activated, .Window = Id, .Time = ++FClock});
}
