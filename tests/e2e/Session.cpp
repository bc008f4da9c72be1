/*
 * Sets up the display a test runs on and drives the program in it. A session is an X server in
 * each case, with a compositor started on top of it when the kind names one, so pixels are read
 * and the pointer is moved through the same session calls either way. TPimzel starts the program
 * with the session's environment and then polls the screen, since a window's appearance can only
 * be observed. The waiting methods that return a string give an empty one on success and the
 * reason otherwise.
 */
#include "Session.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <sstream>

#include "ExpectedPixels.h"

TSessionKind XSessionOf(TWindowManager WindowManager) {
    TSessionKind Kind;
    Kind.WindowManager = WindowManager;
    return Kind;
}

// An output size in the compositor's row replaces the kind's default size; a width of 0 there
// leaves the default alone.
TSessionKind WaylandSessionOf(TCompositor Compositor, int Scale) {
    TSessionKind Kind;
    Kind.Compositor = Compositor;
    Kind.Scale = Scale;
    const TCompositorRow& Row = RowOf(Compositor);
    if (Row.OutputWidth != 0) {
        Kind.Width = Row.OutputWidth;
        Kind.Height = Row.OutputHeight;
    }
    return Kind;
}

// A kind with a compositor is named after it alone, and its window manager is left out, as the
// session does not use it then. The scale is added only when it is not 1, as in "x11 at scale 2".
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

// gtest takes only letters, digits and underscores in a parameter's name, so "x11 at scale 2"
// becomes "x11_at_scale_2". Two kinds whose names differ only in punctuation would end up with the
// same one.
std::string TestNameOf(const TSessionKind& Kind) {
    std::string Name = NameOf(Kind);
    std::ranges::replace_if(
        Name, [](char C) { return !std::isalnum(static_cast<unsigned char>(C)); }, '_');
    return Name;
}

// The X server is the base class, so it is constructed before the compositor that is handed *this,
// and destroyed after it. With a compositor the server gets no window manager of its own.
TSession::TSession(const TSessionKind& Kind)
    : TXServer(Kind.Width, Kind.Height,
               Kind.Compositor ? TWindowManager::Bare : Kind.WindowManager),
      FKind(Kind) {
    if (Kind.Compositor) {
        FCompositor.emplace(*this, *Kind.Compositor, Kind.Scale, Kind.WithXWayland);
    } else if (Kind.Scale != 1) {
        // On plain X the scale is conveyed as a font resolution: 96 is scale 1, so scale 2 gives
        // 192.
        SetResources("Xft.dpi:\t" + std::to_string(96 * Kind.Scale) + "\n");
    }
}

TSession::TSession(int Width, int Height, TWindowManager WindowManager)
    : TSession(TSessionKind{.WindowManager = WindowManager, .Width = Width, .Height = Height}) {}

std::string TSession::CompositorLog() const {
    return FCompositor ? FCompositor->Log() : "";
}

// A compositor whose row names a rate gets the motions at that pace; 0 there, or plain X, means
// they are sent without one.
void TSession::FastTrail(const std::vector<std::pair<int, int>>& Positions) {
    if (FCompositor && FCompositor->Row().MotionsPerSecond != 0) {
        Trail(Positions, FCompositor->Row().MotionsPerSecond);
    } else {
        Flood(Positions);
    }
}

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
    // The log's name holds the test's own process id, so tests running in parallel do not share a
    // log, while successive runs within one process use the same path.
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
    // Must stay declared before FChild: members are initialized in this order, and FChild is given
    // this path.
    std::string FLogFile;
    TChild FChild;
};

} // namespace

TPimzel::TPimzel(TSession& Session, const std::map<std::string, std::string>& Environment,
                 const std::string& Program)
    : FSession(Session) {
    std::map<std::string, std::string> All = Session.ClientEnvironment();
    // merge keeps entries that are already there, so the session's values win over the quiet
    // sound's. The loop below overwrites instead, which lets a test replace both, for example with
    // what SoundToFile returns.
    All.merge(QuietSound());
    for (const auto& [Name, Value] : Environment) {
        All[Name] = Value;
    }
    if (Session.OnWayland() && Session.Compositor().Row().RunsItsApplication) {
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

// On Wayland the condition also holds once the program has ended, so that a crash is noticed
// without waiting for the window any longer. That is why Running is asked again afterwards.
std::string TPimzel::WaitUntilShown() {
    if (!FSession.OnWayland()) {
        return WaitUntilShownOnX();
    }
    if (!FSession.Compositor().LeaveOverview([this] { return Covers() || !FProcess->Running(); })) {
        return "the window did not cover the output; its stderr: " + Log();
    }
    if (!FProcess->Running()) {
        return "the program ended: " + Log();
    }
    return "";
}

// On X the window's own area must match the screen as well as the sampled pixels; without a window
// the result is false.
bool TPimzel::FillsTheScreen() {
    if (FSession.OnWayland()) {
        return Covers();
    }
    const std::optional<Window> Main = Handle();
    return Main && FSession.AreaOf(*Main) == TRect{0, 0, FSession.Width(), FSession.Height()} &&
           Covers();
}

std::string TPimzel::TakeInput() {
    if (!WaitFor([this] { return FillsTheScreen(); }, 10s)) {
        return "the window does not cover the screen";
    }
    // A circle out of the way of what the tests look at.
    const int X = FSession.Width() - 60;
    const int Y = 60;
    const bool Taken = WaitFor(
        [&] {
            // The pointer goes one pixel beside the target first, so each attempt causes a motion
            // even if the pointer is already there from the last one. An attempt waits up to 1 s
            // for the white pixel, and new ones are made for 20 s.
            FSession.MoveTo(X, Y + 1);
            FSession.MoveTo(X, Y);
            return WaitFor([&] { return FSession.PixelAt(X, Y) == clWhite; }, 1s);
        },
        20s);
    FSession.MoveTo(0, FSession.Height() / 2);
    return Taken ? "" : "the window takes no input";
}

// Painted on first use and kept, so the reference stays good for as long as this object does.
const TMessageBoxPicture& TPimzel::BoxPicture() {
    if (!FBoxPicture) {
        FBoxPicture = PaintMessageBoxPicture(ExitHintText, BoxCaption, 1.0,
                                             FSession.Kind().BoxHasOwnTitleBar());
    }
    return *FBoxPicture;
}

// On Wayland the place is computed, not asked for: the picture is centred, rounding down, so 301
// pixels on a width of 800 start at 249. The result is the same whether or not the box is up. On X
// it is the window's real area, and empty without a box.
TRect TPimzel::BoxArea() {
    if (FSession.OnWayland()) {
        const TMessageBoxPicture& Picture = BoxPicture();
        const int Left = (FSession.Width() - Picture.Width) / 2;
        const int Top = (FSession.Height() - Picture.Height) / 2;
        return {Left, Top, Left + Picture.Width, Top + Picture.Height};
    }
    const std::optional<Window> Box = FSession.FindWindow(BoxCaption);
    return Box ? FSession.AreaOf(*Box) : TRect{};
}

bool TPimzel::BoxShown() {
    const TRect Area = BoxArea();
    const TMessageBoxPicture& Expected = BoxPicture();
    return !Area.IsEmpty() &&
           FSession.Shows(Expected.Pixels, Expected.Width, Expected.Height, Area.Left, Area.Top);
}

// Weaker than BoxShown: on Wayland one pixel of the button border's colour in the area is enough,
// and on X the window's existence, whatever it has painted.
bool TPimzel::BoxUp() {
    return FSession.OnWayland() ? FSession.FindColor(clButtonBorder, BoxArea()).has_value()
                                : FSession.FindWindow(BoxCaption).has_value();
}

// Area has to be fetched while the box is still up, because on X BoxArea is empty afterwards.
// There the window must be gone, the keyboard back and the whole area repainted; on Wayland the
// border's colour must have vanished.
bool TPimzel::BoxGone(const TRect& Area) {
    return WaitFor([&] {
        if (FSession.OnWayland()) {
            return !FSession.FindColor(clButtonBorder, Area).has_value();
        }
        const std::vector<TColor> Shown = ScreenIn(FSession, Area);
        return !FSession.FindWindow(BoxCaption) && HasKeyboard() &&
               std::ranges::all_of(Shown, [](TColor Pixel) { return Pixel == clBtnFace; });
    });
}

bool TPimzel::HasKeyboard() {
    if (FSession.OnWayland()) {
        return true;
    }
    Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(FSession.Connection(), &Focus, &Revert);
    // With PointerRoot the keys go to the window under the pointer, which counts as having them.
    // If there is no main window, Handle is empty and compares unequal.
    return Focus == PointerRoot || Focus == Handle();
}

// Waits for the window, then the focus, then the paint, so the message names the first stage that
// failed.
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
        // Takes the edge on the other side from the pointer: on a width of 800, a pointer at 100
        // gives 795, and one at 500 gives 5. It is queried anew on each poll, as the pointer may
        // move.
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
