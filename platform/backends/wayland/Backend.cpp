#include <memory>
#include <string>

#include "platform/backends/wayland/Connection.h"
#include "platform/backends/wayland/Dialog.h"
#include "platform/backends/wayland/EventLoop.h"
#include "platform/backends/wayland/Window.h"
#include "platform/backends/wayland/input/InputSink.h"
#include "platform/backends/wayland/input/Keyboard.h"
#include "platform/backends/wayland/input/Seat.h"
#include "platform/core/PlatformError.h"
#include "platform/process/ModuleTable.h"

namespace {

// The window system the layer sees on a Wayland compositor: it makes the windows and routes the
// seat's input to them.
class TWlWindowSystem : public TWindowSystem, private TWlInputSink {
public:
    TWlWindowSystem();
    ~TWlWindowSystem() override;

    std::size_t Take(std::span<TWindowEvent> Batch) override { return FLoop.Take(Batch); }
    void Wait() override { FLoop.Wait(); }
    std::unique_ptr<TNativeWindow> CreateWindow(const TWindowSettings& Settings) override;
    // No compositor decorates a dialog drawn into its owner.
    TDialogLook DialogLook(const TNativeWindow* Owner) const override;

private:
    class TWindowHandle;
    class TDialogHandle;
    void Deliver(wl_surface* Surface, const TWindowEvent& Event) override;
    // Returns the window a dialog goes over: its owner if that is one of ours, else the first
    // window.
    TWlWindow* OwnerFor(const TNativeWindow* Owner) const;

    TWlConnection FConnection;
    // The forms' windows by their surfaces. A dialog is drawn into its owner's surface and has
    // none of its own: input reaches it through FDialog.
    TWlWindows FWindows;
    TWlEventLoop FLoop{FConnection, FWindows};
    TWindowId FNextId = 1;
    // The dialog up now: it has the keyboard, and the pointer while the pointer is over it.
    TWlDialog* FDialog = nullptr;
};

// A form's window is in the backend's map from its making until it goes.
class TWlWindowSystem::TWindowHandle : public TWlWindow {
public:
    TWindowHandle(TWlWindowSystem& System, TWindowId Id, const TWindowSettings& Settings)
        : TWlWindow(
              System.FConnection,
              [&Loop = System.FLoop](const TWindowEvent& Event) { Loop.Push(Event); }, Id,
              Settings),
          FSystem(System) {
        FSystem.FWindows.Add(Surface(), *this);
    }
    ~TWindowHandle() override { FSystem.FWindows.Remove(Surface()); }

private:
    TWlWindowSystem& FSystem;
};

// A dialog is the backend's dialog up now while it lives; it has the keyboard where its owner has
// it, and gives it back to its owner when it goes, as a dialog of a window of its own would.
class TWlWindowSystem::TDialogHandle : public TWlDialog {
public:
    TDialogHandle(TWlWindowSystem& System, TWlWindow& Owner, TWindowId Id,
                  const TWindowSettings& Settings)
        : TWlDialog(Owner, Id, Settings), FSystem(System), FOuter(System.FDialog) {
        FSystem.FDialog = this;
        PassKeyboardTo(Id);
    }
    ~TDialogHandle() override {
        FSystem.FDialog = FOuter;
        PassKeyboardTo(FOuter != nullptr ? FOuter->Id() : Owner().Id());
    }

private:
    void PassKeyboardTo(TWindowId Id) {
        if (const TWlKeyboard* Keyboard = FSystem.FConnection.Keyboard();
            Keyboard != nullptr && Keyboard->Focus() == Owner().Surface()) {
            FSystem.FLoop.Push({.Kind = TWindowEventKind::Activated, .Window = Id});
        }
    }

    TWlWindowSystem& FSystem;
    TWlDialog* FOuter;
};

TWlWindowSystem::TWlWindowSystem() {
    if (FConnection.Seat() != nullptr) {
        FConnection.Seat()->SetSink(this);
    }
}

TWlWindowSystem::~TWlWindowSystem() {
    if (FConnection.Seat() != nullptr) {
        FConnection.Seat()->SetSink(nullptr);
    }
}

std::unique_ptr<TNativeWindow> TWlWindowSystem::CreateWindow(const TWindowSettings& Settings) {
    if (Settings.Kind == wkDialog) {
        TWlWindow* Owner = OwnerFor(Settings.Owner);
        if (Owner == nullptr) {
            throw EPlatformError("no window to show a dialog on");
        }
        return std::make_unique<TDialogHandle>(*this, *Owner, FNextId++, Settings);
    }
    return std::make_unique<TWindowHandle>(*this, FNextId++, Settings);
}

TWlWindow* TWlWindowSystem::OwnerFor(const TNativeWindow* Owner) const {
    // The layer names a window it has from this backend, a form's or a dialog's, or none; only
    // the address is compared, so a dialog's owner that is not a form's window is never read.
    for (const auto& [Surface, Window] : FWindows) {
        if (Window == Owner) {
            return Window;
        }
    }
    return FWindows.Empty() ? nullptr : FWindows.begin()->second;
}

TDialogLook TWlWindowSystem::DialogLook(const TNativeWindow* Owner) const {
    const TWlWindow* Window = OwnerFor(Owner);
    return {false, Window != nullptr ? Window->ScaleFactor() : 1.0};
}

// While a dialog is up it has the keyboard, and the pointer where it is over it.
void TWlWindowSystem::Deliver(wl_surface* Surface, const TWindowEvent& Event) {
    TWindowEvent Routed = Event;
    const bool Keyed =
        Event.Kind == TWindowEventKind::KeyDown || Event.Kind == TWindowEventKind::KeyUp ||
        Event.Kind == TWindowEventKind::Activated || Event.Kind == TWindowEventKind::Deactivated;
    if (FDialog != nullptr) {
        const bool OnOwner = Surface == FDialog->Owner().Surface();
        const bool Inside = OnOwner && FDialog->Contains(Event.X, Event.Y, Routed.X, Routed.Y);
        // A button let go anywhere is the box's, so that a press on its button dragged off it
        // ends there; a button let go on no surface (a touch the compositor took back) clicks
        // nothing.
        if (Keyed || Inside || Event.Kind == TWindowEventKind::MouseUp) {
            if (!OnOwner) {
                Routed.X = Routed.Y = -1;
            }
            Routed.Window = FDialog->Id();
            FLoop.Push(Routed);
            return;
        }
    }
    if (const TWlWindow* Window = FWindows.Find(Surface)) {
        Routed.Window = Window->Id();
        FLoop.Push(Routed);
    }
}

} // namespace

TWindowSystem* PIMZEL_MODULE_ENTRY(PimzelOpenWaylandWindowSystem)(std::string& Reason) noexcept {
    return EnterModule(Reason, [] { return std::make_unique<TWlWindowSystem>(); });
}
