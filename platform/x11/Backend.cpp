#include "platform/x11/Backend.h"

#include "platform/MessageBox.h"
#include "platform/Modules.h"
#include "platform/x11/Connection.h"
#include "platform/x11/EventLoop.h"
#include "platform/x11/MainWindow.h"
#include "platform/x11/MessageBoxWindow.h"

namespace {

class TX11WindowSystem : public TWindowSystem {
public:
    explicit TX11WindowSystem(const std::string& DisplayName)
        : FConnection(DisplayName), FEvents(FConnection, FWindows) {}

    std::size_t Take(std::span<TWindowEvent> Batch) override { return FEvents.Take(Batch); }
    void Wait() override { FEvents.Wait(); }

    std::unique_ptr<TNativeWindow> CreateWindow(const TWindowSettings& Settings) override {
        return std::make_unique<TX11Window>(FConnection, FWindows, Settings);
    }

    TMessageBoxResult ShowMessageBox(TNativeWindow* Owner, std::string_view Text,
                                     std::string_view Caption, int Flags) override;

private:
    TX11Connection FConnection;
    TX11Windows FWindows;
    TX11EventLoop FEvents;
};

// The box shows no icon, for an error neither: its text says what happened. Its module, with the
// fonts, is loaded on the first box; without it the text goes to stderr, as where no font opens.
TMessageBoxResult TX11WindowSystem::ShowMessageBox(TNativeWindow* Owner, std::string_view Text,
                                                   std::string_view Caption, int Flags) {
    static_cast<void>(Flags);
    static const auto RunBox = FindModuleEntry<decltype(PimzelRunX11MessageBoxV1)>(
        MessageBoxModuleName, RunMessageBoxSymbol);
    if (RunBox == nullptr) {
        return WriteMessageToStderr(Text, Caption);
    }
    const Window OwnerHandle = Owner != nullptr ? static_cast<Window>(Owner->Id()) : None;
    TMessageBoxResult Result{};
    RunBox(
        FConnection, OwnerHandle, Text, Caption, FEvents.QuitFd(),
        [this](XEvent& Event) { FEvents.HandleWhileModal(Event); }, Result);
    return Result;
}

} // namespace

std::unique_ptr<TWindowSystem> OpenX11WindowSystem(const std::string& DisplayName) {
    return std::make_unique<TX11WindowSystem>(DisplayName);
}
