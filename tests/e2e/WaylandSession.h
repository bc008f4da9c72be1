#pragma once

// A Wayland compositor of each test's own, nested in the test's Xvfb: its X11 backend turns the
// XTest input injected there into Wayland input, and what it shows is read back from Xvfb.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "XSession.h"

enum class TCompositor { Weston, Sway, Kwin, Mutter, GnomeShell, Cage };

// A compositor as one row: what the harness starts it with and the ways it differs, which the
// suites ask rather than which compositor it is.
struct TCompositorRow {
    TCompositor Kind;
    // Its name in test names and messages.
    const char* Name;
    // The socket it is told to listen on; null where it names its own (sway, cage).
    const char* Socket = nullptr;
    // Kwin, mutter and gnome-shell want a session bus of the test's own.
    bool WantsBus = false;
    // Its desktop's background is drawn once it runs (weston, sway); the others show black.
    bool DrawsBackground = false;
    // A kiosk (cage): it runs one application itself, and ends with it. It aborts on SIGTERM.
    bool RunsItsApplication = false;
    // It starts in an overview of the windows, over the window as it appears (gnome-shell).
    bool HasOverview = false;
    // Its X11 backend seems to pass the X server's own repeats of a held key on as fresh presses
    // and releases (kwin).
    bool KeyRepeatsBecomePresses = false;
    // It draws a cursor of its own, in no theme of the test's, right of and below the pointer
    // (mutter, gnome-shell).
    bool DrawsItsOwnCursor = false;
    // It keeps a pointer of its own, which it puts elsewhere than the X server's when a window
    // appears, until the X pointer moves again (kwin, mutter).
    bool KeepsItsOwnPointer = false;
    // It tells its client of the pointer entering the window from its X window (weston).
    bool TellsOfEntering = false;
    // XWayland's display is its first argument, started at once (kwin); else the compositor's log
    // names it.
    bool XWaylandDisplayInArguments = false;
    // The most motions a second a fast trail may send it; 0 for as fast as XTest takes them.
    // Weston (libwayland-server 1.21) drops a client that falls behind a flood while the
    // machine's load keeps it from reading.
    int MotionsPerSecond = 0;
    // Its output's size where it cannot be told one: sway's and cage's is the size their X11
    // backend gives its window. 0 where it takes the X server's.
    int OutputWidth = 0;
    int OutputHeight = 0;
};

const TCompositorRow& RowOf(TCompositor Kind);

// The compositor's name, for test names and messages.
const char* NameOf(TCompositor Kind);

class TWaylandCompositor {
public:
    // Starts the compositor on Server with one output covering it, at Scale, with XWayland if
    // asked (weston and kwin); says in StartFailure why it could not start (the test then skips).
    TWaylandCompositor(TXServer& Server, TCompositor Kind, int Scale = 1,
                       bool WithXWayland = false);
    ~TWaylandCompositor();
    TWaylandCompositor(const TWaylandCompositor&) = delete;
    TWaylandCompositor& operator=(const TWaylandCompositor&) = delete;

    const std::string& StartFailure() const { return FStartFailure; }
    pid_t Pid() const { return FProcess ? FProcess->Pid() : -1; }
    // Its exit status once it ended by itself within Timeout (cage ends with its application).
    std::optional<int> WaitForExit(std::chrono::milliseconds Timeout) {
        return FProcess ? FProcess->WaitForExit(Timeout) : std::nullopt;
    }
    // The X display its XWayland listens on (":N"), once it says so; empty before or without.
    std::string XWaylandDisplay() const;
    // Its XWayland, while it runs (weston starts it for the first X client).
    std::optional<pid_t> XWaylandPid() const;
    // The path of its socket.
    std::string Socket() const { return (FRuntimeDir / FSocket).string(); }
    // What a client needs to connect to it (and nothing that would lead it to X).
    std::map<std::string, std::string> ClientEnvironment() const;
    std::string Log() const;
    const TCompositorRow& Row() const { return FRow; }
    // Has cage run Command (a program and its arguments) as its application, with Environment
    // over cage's own, and the program's stderr kept; once a session. Cage ends with it.
    std::unique_ptr<TProgramRun>
    RunApplication(const std::vector<std::string>& Command,
                   const std::map<std::string, std::string>& Environment);
    // Runs a sway command (swaymsg) on it, as the user at its keyboard would; its exit status.
    int Command(const std::string& Text) const;
    // Brings the windows to the front where the compositor starts in an overview of them
    // (HasOverview): a click on the one window there, which the window takes harmlessly where
    // the overview has gone already. Waits until Covered holds.
    bool LeaveOverview(const std::function<bool()>& Covered);

private:
    void StartCage(const std::map<std::string, std::string>& Environment,
                   const std::string& LogPath);
    void StartOnSessionBus(int Scale, bool WithXWayland,
                           std::map<std::string, std::string> Environment,
                           const std::string& LogPath);

    TXServer& FServer;
    const TCompositorRow& FRow;
    std::filesystem::path FRuntimeDir;
    std::string FSocket;
    // The session bus of its own that kwin and mutter need, ended by its id after them.
    std::optional<TChild> FBus;
    std::optional<TChild> FProcess;
    std::string FStartFailure;
};
