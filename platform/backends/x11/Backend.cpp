/*
 * Ties the X11 parts into one window system and exports the function that opens it. A single
 * connection serves the outputs, the event loop and each window or dialog created here. The event
 * loop and the windows share FWindows.
 */
#include <memory>
#include <string>

#include "platform/backends/x11/Connection.h"
#include "platform/backends/x11/Dialog.h"
#include "platform/backends/x11/EventLoop.h"
#include "platform/backends/x11/Outputs.h"
#include "platform/backends/x11/Window.h"
#include "platform/process/ModuleTable.h"

namespace {

class TX11WindowSystem : public TWindowSystem {
public:
    explicit TX11WindowSystem(const std::string& DisplayName)
        : FConnection(DisplayName), FOutputs(FConnection.Handle()),
          FEvents(FConnection, FOutputs, FWindows) {}

    std::size_t Take(std::span<TWindowEvent> Batch) override { return FEvents.Take(Batch); }
    void Wait() override { FEvents.Wait(); }

    std::unique_ptr<TNativeWindow> CreateWindow(const TWindowSettings& Settings) override {
        if (Settings.Kind == wkDialog) {
            return std::make_unique<TX11Dialog>(FConnection, FWindows, Settings);
        }
        return std::make_unique<TX11Window>(FConnection, FOutputs, FWindows, Settings);
    }
    // A window manager frames what it manages; with none, a dialog is a bare rectangle. Its
    // size follows the desktop's resolution (Xft.dpi).
    TDialogLook DialogLook(const TNativeWindow*) const override {
        return {FConnection.WindowManagerRuns(), FConnection.Scale()};
    }

private:
    // Members are built in this order and destroyed in reverse: the outputs and the event loop
    // need an open connection when they are built, and it closes after them.
    TX11Connection FConnection;
    TX11Outputs FOutputs;
    TX11Windows FWindows;
    TX11EventLoop FEvents;
};

} // namespace

TWindowSystem* PIMZEL_MODULE_ENTRY(PimzelOpenX11WindowSystem)(std::string& Reason,
                                                              const char* DisplayName) noexcept {
    // The constructor throws where no display opens, so it runs inside EnterModule; an exception
    // leaving this noexcept function would end the process. DisplayName must not be null, as it
    // becomes a std::string.
    return EnterModule(Reason,
                       [DisplayName] { return std::make_unique<TX11WindowSystem>(DisplayName); });
}
