#include "platform/x11/Backend.h"

#include "platform/x11/Connection.h"
#include "platform/x11/DialogWindow.h"
#include "platform/x11/EventLoop.h"
#include "platform/x11/MainWindow.h"

namespace {

// The resolution a logical pixel is a device pixel at.
constexpr double LogicalDpi = 96;

class TX11WindowSystem : public TWindowSystem {
public:
    explicit TX11WindowSystem(const std::string& DisplayName)
        : FConnection(DisplayName), FEvents(FConnection, FWindows, FDialogs) {}

    std::size_t Take(std::span<TWindowEvent> Batch) override { return FEvents.Take(Batch); }
    void Wait() override { FEvents.Wait(); }

    std::unique_ptr<TNativeWindow> CreateWindow(const TWindowSettings& Settings) override {
        if (Settings.Kind == wkDialog) {
            return std::make_unique<TX11DialogWindow>(FConnection, FDialogs, Settings);
        }
        return std::make_unique<TX11Window>(FConnection, FWindows, Settings);
    }
    // A window manager frames what it manages; with none, a dialog is a bare rectangle. Its
    // size follows the desktop's resolution (Xft.dpi).
    TDialogLook DialogLook(const TNativeWindow*) const override {
        return {FConnection.WindowManagerRuns(), FConnection.Dpi() / LogicalDpi};
    }

private:
    TX11Connection FConnection;
    TX11Windows FWindows;
    TX11Dialogs FDialogs;
    TX11EventLoop FEvents;
};

} // namespace

std::unique_ptr<TWindowSystem> OpenX11WindowSystem(const std::string& DisplayName) {
    return std::make_unique<TX11WindowSystem>(DisplayName);
}
