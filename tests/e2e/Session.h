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

// What a session runs: a compositor if one is named, else the X server with WindowManager.
struct TSessionKind {
    std::optional<TCompositor> Compositor;
    TWindowManager WindowManager = TWindowManager::Bare;
    // Device pixels to a logical one, as the compositor is told (Wayland only).
    int Scale = 1;
    bool WithXWayland = false;
    int Width = 1280;
    int Height = 800;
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

    bool OnWayland() const { return FCompositor.has_value(); }
    // Why the compositor could not start (the test then skips); empty on X.
    std::string StartFailure() const;
    // The nested compositor; only OnWayland.
    TWaylandCompositor& Compositor() { return *FCompositor; }
    // What a client needs to draw in the session: on the compositor where there is one.
    std::map<std::string, std::string> ClientEnvironment() const;

private:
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
    // background colour; in a compositor, covering the output in it. Says what did not happen,
    // or nothing.
    std::string WaitUntilShown();
    // Whether the window covers the whole screen now, away from wherever the pointer is.
    bool Covers();
    // Under cage, the program is cage's application.
    TProgramRun& Process() { return *FProcess; }
    // What the program wrote to stderr so far.
    std::string Log() const { return FProcess->Log(); }
    // Its top-level window on the session's X server (none in a compositor).
    std::optional<Window> Handle() { return FSession.FindWindow("Pimzel"); }
    // Whether the keyboard's input goes to the window now. In a compositor, which tells no other
    // client where it goes, this is always true.
    bool HasKeyboard();

private:
    std::string WaitUntilShownOnX();

    TSession& FSession;
    std::unique_ptr<TProgramRun> FProcess;
};
