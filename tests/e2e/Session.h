#pragma once

// A session of a test's own to run the real program in: Xvfb bare or with an X11 window manager,
// or a Wayland compositor nested in Xvfb. Either way the test injects input through XTest on
// the Xvfb and reads the screen back from it; the program is started the same way in each.

#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Program.h"
#include "WaylandSession.h"
#include "XSession.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/MessageBoxLayout.h"

// The message box the program shows on Escape or F1, with LANG unset.
constexpr const char* ExitHintText = "Sie können das Programm nur mit Alt-F4 beenden";
constexpr const char* BoxCaption = "Pimzel V0.01 Beta";

// What a session runs: a compositor if one is named, else the X server with WindowManager.
struct TSessionKind {
    std::optional<TCompositor> Compositor = std::nullopt;
    TWindowManager WindowManager = TWindowManager::Bare;
    // Device pixels to a logical one: as the compositor is told, or on X as the desktop's
    // resolution says (Xft.dpi at 96 times Scale).
    int Scale = 1;
    bool WithXWayland = false;
    int Width = 1280;
    int Height = 800;

    // What the suites ask of a session, answered by its compositor's row or, on X, its window
    // manager's: see TCompositorRow and TWindowManagerRow.
    bool DrawsItsOwnCursor() const { return Compositor && RowOf(*Compositor).DrawsItsOwnCursor; }
    bool KeepsItsOwnPointer() const { return Compositor && RowOf(*Compositor).KeepsItsOwnPointer; }
    // X tells the window of the pointer's entering it whatever the window manager.
    bool TellsOfEntering() const { return !Compositor || RowOf(*Compositor).TellsOfEntering; }
    bool KeyRepeatsBecomePresses() const {
        return Compositor && RowOf(*Compositor).KeyRepeatsBecomePresses;
    }
    bool Minimises() const {
        return !Compositor && WindowManager != TWindowManager::Bare &&
               RowOf(WindowManager).Minimises;
    }
    bool ShowsBoxRepaints() const { return Compositor || RowOf(WindowManager).ShowsBoxRepaints; }
    // The box draws a title bar of its own where nothing decorates it: in a compositor, which it
    // is drawn inside the main window for, and on X without a window manager.
    bool BoxHasOwnTitleBar() const { return Compositor || WindowManager == TWindowManager::Bare; }
};

// Xvfb bare or with WindowManager, and a compositor nested in it, each at the default size.
TSessionKind XSessionOf(TWindowManager WindowManager = TWindowManager::Bare);
TSessionKind WaylandSessionOf(TCompositor Compositor, int Scale = 1);

// The session's name, for test names and messages: "x11" bare, else its window manager's or
// compositor's, with the scale where it is not 1.
std::string NameOf(const TSessionKind& Kind);
void PrintTo(const TSessionKind& Kind, std::ostream* Out);
// The same as a test name takes it: letters, digits and underscores.
std::string TestNameOf(const TSessionKind& Kind);

class TSession : public TXServer {
public:
    explicit TSession(const TSessionKind& Kind);
    // Xvfb of that size, with WindowManager.
    explicit TSession(int Width = 1280, int Height = 800,
                      TWindowManager WindowManager = TWindowManager::Bare);

    const TSessionKind& Kind() const { return FKind; }
    bool OnWayland() const { return FCompositor.has_value(); }
    // Why the compositor could not start (the test then skips); empty on X.
    std::string StartFailure() const;
    // The nested compositor; only OnWayland.
    TWaylandCompositor& Compositor() { return *FCompositor; }
    // What a client needs to draw in the session: on the compositor where there is one.
    std::map<std::string, std::string> ClientEnvironment() const;
    // Moves the pointer through Positions as fast as the session takes them: as fast as the
    // server takes them where it can, else at its compositor's MotionsPerSecond.
    void FastTrail(const std::vector<std::pair<int, int>>& Positions);
    // What the nested compositor wrote so far; empty on X.
    std::string CompositorLog() const;

private:
    TSessionKind FKind;
    std::optional<TWaylandCompositor> FCompositor;
};

// Pimzel running in a session, started with the pointer where the test put it.
class TPimzel {
public:
    // Program is the executable to start: the build's, or a copy of it placed elsewhere.
    // Environment entries go over the session's and QuietSound's.
    explicit TPimzel(TSession& Session, const std::map<std::string, std::string>& Environment = {},
                     const std::string& Program = PimzelExecutable());

    // Waits until the window is shown: on X, mapped with the keyboard and painted in the
    // background colour; in a compositor, covering the output in it, brought out of the
    // compositor's overview where it starts in one. Says what did not happen, or nothing.
    std::string WaitUntilShown();
    // Then waits until the window fills the screen (a window manager may take a moment to give
    // it the whole screen) and takes input, which it does once a movement paints there
    // (gnome-shell hands it on only when its overview has gone): says what did not happen, or
    // nothing. The pointer is left at the left edge's middle, out of the way.
    std::string TakeInput();
    // Whether the window covers the whole screen now, away from wherever the pointer is.
    bool Covers();
    // Covers, and on X its window is the screen's size and place.
    bool FillsTheScreen();
    // Under cage, the program is cage's application.
    TProgramRun& Process() { return *FProcess; }
    // What the program wrote to stderr so far.
    std::string Log() const { return FProcess->Log(); }
    // Its top-level window on the session's X server (none in a compositor).
    std::optional<Window> Handle() { return FSession.FindWindow("Pimzel"); }
    // Whether the keyboard's input goes to the window now. In a compositor, which tells no other
    // client where it goes, this is always true.
    bool HasKeyboard();

    // The message box, asked the same in every session. On X it is a window of its own, placed
    // and titled by the window manager where there is one; in a compositor it is drawn into the
    // main window's surface, centred.
    //
    // Where the box is: its window on X (empty while there is none), the middle of the screen in
    // a compositor.
    TRect BoxArea();
    // The box is shown: up and on top, its text and caption exactly as the font draws them (the
    // text the program shows with LANG unset).
    bool BoxShown();
    // The box is up at all, however far it is drawn: its window on X, its frame in a compositor.
    bool BoxUp();
    // Waits until the box is gone from Area: on X its window too, the main window's grey back
    // there and the keyboard back on the main window (a busy window manager gives it back late,
    // and a key pressed before goes nowhere); in a compositor no frame left there (elsewhere a
    // compositor's own cursor may have that grey).
    bool BoxGone(const TRect& Area);
    // The pixels the box shows as it first appears, focused, in this session.
    const TMessageBoxPicture& BoxPicture();

private:
    std::string WaitUntilShownOnX();

    TSession& FSession;
    std::unique_ptr<TProgramRun> FProcess;
    // Painted on the first question that needs it: a test without fonts may never ask.
    std::optional<TMessageBoxPicture> FBoxPicture;
};
