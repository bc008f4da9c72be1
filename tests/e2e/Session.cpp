#include "Session.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>

TSessionKind XSessionOf(TWindowManager WindowManager) {
    TSessionKind Kind;
    Kind.WindowManager = WindowManager;
    return Kind;
}

TSessionKind WaylandSessionOf(TCompositor Compositor, int Scale) {
    TSessionKind Kind;
    Kind.Compositor = Compositor;
    Kind.Scale = Scale;
    // Cage's output is the size its X11 backend gives its window, which cage cannot be told.
    if (Compositor == TCompositor::Cage) {
        Kind.Width = 1024;
        Kind.Height = 768;
    }
    return Kind;
}

std::string NameOf(const TSessionKind& Kind) {
    std::string Name = "x11";
    if (Kind.Compositor) {
        Name = NameOf(*Kind.Compositor);
    } else if (Kind.WindowManager != TWindowManager::Bare) {
        Name += std::string(" with ") + NameOf(Kind.WindowManager);
    }
    if (Kind.Scale != 1) {
        Name += " at scale " + std::to_string(Kind.Scale);
    }
    return Name;
}

void PrintTo(const TSessionKind& Kind, std::ostream* Out) {
    *Out << NameOf(Kind);
}

std::string TestNameOf(const TSessionKind& Kind) {
    std::string Name = NameOf(Kind);
    std::ranges::replace_if(
        Name, [](char C) { return !std::isalnum(static_cast<unsigned char>(C)); }, '_');
    return Name;
}

TSession::TSession(const TSessionKind& Kind)
    : TXServer(Kind.Width, Kind.Height,
               Kind.Compositor ? TWindowManager::Bare : Kind.WindowManager) {
    if (Kind.Compositor) {
        FCompositor.emplace(*this, *Kind.Compositor, Kind.Scale, Kind.WithXWayland);
    }
}

TSession::TSession(int Width, int Height, TWindowManager WindowManager)
    : TXServer(Width, Height, WindowManager) {}

std::string TSession::StartFailure() const {
    return FCompositor ? FCompositor->StartFailure() : "";
}

std::map<std::string, std::string> TSession::ClientEnvironment() const {
    return FCompositor ? FCompositor->ClientEnvironment() : TXServer::ClientEnvironment();
}

namespace {

// A program the test started itself, its stderr in a file of the test's.
class TChildRun : public TProgramRun {
public:
    TChildRun(const std::string& Program, const std::map<std::string, std::string>& Environment)
        : FLogFile((std::filesystem::temp_directory_path() /
                    ("pimzel-" + std::to_string(getpid()) + ".log"))
                       .string()),
          FChild(Program, {}, Environment, FLogFile) {}

    pid_t Pid() override { return FChild.Pid(); }
    std::optional<int> WaitForExit(std::chrono::milliseconds Timeout) override {
        return FChild.WaitForExit(Timeout);
    }
    bool Running() override { return FChild.Running(); }
    bool Terminate(std::chrono::milliseconds Timeout) override { return FChild.Terminate(Timeout); }
    std::string Log() const override {
        std::ifstream File(FLogFile);
        std::stringstream Text;
        Text << File.rdbuf();
        return Text.str();
    }

private:
    std::string FLogFile;
    TChild FChild;
};

} // namespace

TPimzel::TPimzel(TSession& Session, const std::map<std::string, std::string>& Environment,
                 const std::string& Program)
    : FSession(Session) {
    std::map<std::string, std::string> All = Session.ClientEnvironment();
    All.merge(QuietSound());
    for (const auto& [Name, Value] : Environment) {
        All[Name] = Value;
    }
    if (Session.OnWayland() && Session.Compositor().RunsItsApplication()) {
        FProcess = Session.Compositor().RunApplication({Program}, All);
    } else {
        FProcess = std::make_unique<TChildRun>(Program, All);
    }
}

bool TPimzel::Covers() {
    // The four corners and the middle of the edges, away from wherever the pointer is.
    const int Right = FSession.Width() - 1;
    const int Bottom = FSession.Height() - 1;
    for (const auto& [X, Y] :
         {std::pair{0, 0}, std::pair{Right, 0}, std::pair{0, Bottom}, std::pair{Right, Bottom},
          std::pair{Right / 2, 0}, std::pair{Right / 2, Bottom}}) {
        if (FSession.PixelAt(X, Y) != clBtnFace) {
            return false;
        }
    }
    return true;
}

std::string TPimzel::WaitUntilShown() {
    if (!FSession.OnWayland()) {
        return WaitUntilShownOnX();
    }
    if (!WaitFor([this] { return Covers() || !FProcess->Running(); }, 10s)) {
        return "the window did not cover the output; its stderr: " + Log();
    }
    if (!FProcess->Running()) {
        return "the program ended: " + Log();
    }
    return "";
}

bool TPimzel::HasKeyboard() {
    if (FSession.OnWayland()) {
        return true;
    }
    Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(FSession.Connection(), &Focus, &Revert);
    return Focus == PointerRoot || Focus == Handle();
}

std::string TPimzel::WaitUntilShownOnX() {
    Display* Connection = FSession.Connection();
    const auto Painted = [&] {
        // Sample away from the pointer, whose circle appears as the window does.
        int X = 0;
        int Y = 0;
        Window Root = 0;
        Window Child = 0;
        int WX = 0;
        int WY = 0;
        unsigned Buttons = 0;
        XQueryPointer(Connection, DefaultRootWindow(Connection), &Root, &Child, &X, &Y, &WX, &WY,
                      &Buttons);
        const int SampleX = X < FSession.Width() / 2 ? FSession.Width() - 5 : 5;
        return FSession.PixelAt(SampleX, FSession.Height() / 2) == clBtnFace;
    };
    if (!WaitFor([this] { return Handle().has_value(); }, 10s)) {
        return std::string("no window titled Pimzel appeared; the program is ") +
               (FProcess->Running() ? "running" : "gone") + ", its stderr: " + Log();
    }
    if (!WaitFor([this] { return HasKeyboard(); })) {
        return "the window did not get the keyboard focus";
    }
    if (!WaitFor(Painted)) {
        return "the window was not painted";
    }
    return "";
}
