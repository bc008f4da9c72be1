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

// Cage is a kiosk: it runs one application itself, and ends with it.
enum class TCompositor { Weston, Sway, Kwin, Mutter, GnomeShell, Cage };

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
    // Whether it runs its one application itself (cage), which a client then is: see
    // RunApplication.
    bool RunsItsApplication() const { return FKind == TCompositor::Cage; }
    // Has cage run Command (a program and its arguments) as its application, with Environment
    // over cage's own, and the program's stderr kept; once a session. Cage ends with it.
    std::unique_ptr<TProgramRun>
    RunApplication(const std::vector<std::string>& Command,
                   const std::map<std::string, std::string>& Environment);
    // Runs a sway command (swaymsg) on it, as the user at its keyboard would; its exit status.
    int Command(const std::string& Text) const;
    // Brings the windows to the front where the compositor starts in an overview of them
    // (gnome-shell): a click on the one window there, which the window takes harmlessly where
    // the overview has gone already. Waits until Covered holds.
    bool LeaveOverview(const std::function<bool()>& Covered);

private:
    void StartCage(const std::map<std::string, std::string>& Environment,
                   const std::string& LogPath);
    void StartOnSessionBus(TCompositor Kind, int Scale, bool WithXWayland,
                           std::map<std::string, std::string> Environment,
                           const std::string& LogPath);

    TXServer& FServer;
    TCompositor FKind;
    std::filesystem::path FRuntimeDir;
    std::string FSocket;
    // The session bus of its own that kwin and mutter need, ended by its id after them.
    std::optional<TChild> FBus;
    std::optional<TChild> FProcess;
    std::string FStartFailure;
};
