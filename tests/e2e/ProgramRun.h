#pragma once

// The program under test as a session runs it: a child of the test's own, or the application a
// kiosk compositor starts itself (cage runs the one program it was started for).

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/Process.h"

class TProgramRun {
public:
    virtual ~TProgramRun() = default;

    virtual pid_t Pid() = 0;
    // The exit status once the program ended within Timeout; -1 if it was killed by a signal.
    virtual std::optional<int> WaitForExit(std::chrono::milliseconds Timeout = 5s) = 0;
    virtual bool Running() = 0;
    // Asks the program to end (SIGTERM); true if it did within Timeout.
    virtual bool Terminate(std::chrono::milliseconds Timeout = 5s) = 0;
    // What it wrote to stderr so far.
    virtual std::string Log() const = 0;
};
