#pragma once

// Processes a test or a benchmark starts and waits for: its servers, the program under test and
// the tools it runs, each ended by its id.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// Polls Condition until it holds or Timeout passes; true if it held. The default is generous,
// since a condition that holds ends the wait at once and a loaded machine takes its time.
bool WaitFor(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout = 20s);
// Polls Condition for as long as process Pid works towards it: gives up once Pid has had no time
// on a processor for Quiet (it has done all it will, or hangs), or after a few minutes of work.
// For work whose length follows the machine's load, which no fixed timeout fits.
bool WaitWhileWorking(pid_t Pid, const std::function<bool()>& Condition,
                      std::chrono::milliseconds Quiet = 5s);

// A child process, ended with SIGKILL if it is still running when this goes.
class TChild {
public:
    // Starts Program with Arguments; Environment entries are added to (or replace) ours.
    TChild(const std::string& Program, const std::vector<std::string>& Arguments,
           const std::map<std::string, std::string>& Environment = {},
           const std::string& StderrFile = "");
    ~TChild();
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    pid_t Pid() const { return FPid; }
    // The exit status once the child ended within Timeout; -1 if it was killed by a signal.
    std::optional<int> WaitForExit(std::chrono::milliseconds Timeout = 5s);
    bool Running();
    // Asks the child to end (SIGTERM); true if it did within Timeout.
    bool Terminate(std::chrono::milliseconds Timeout = 5s);

private:
    pid_t FPid = -1;
    std::optional<int> FStatus;
};

// Writes the configuration of a message bus of a test's own (Type "session" or "system")
// listening on Socket, into Folder: anyone may own any name, and it starts no services but those
// described in ServiceFolder, if given. Gives the file's path.
std::string WriteBusConfig(const std::filesystem::path& Folder, const std::string& Type,
                           const std::string& Socket, const std::string& ServiceFolder = "");

// What the kernel tells about a running process.
struct TProcessStats {
    double CpuSeconds = 0; // user and system, all threads, in clock ticks
    // Time on a processor and context switches (voluntary and forced) of the threads alive now,
    // the time to the nanosecond: fine enough to see a single wakeup.
    double RunSeconds = 0;
    long long ContextSwitches = 0;
    double RssMiB = 0;
    double PeakRssMiB = 0;
    int OpenFiles = 0;
    int Threads = 0;
};
// Throws if the process is gone.
TProcessStats ReadProcessStats(pid_t Pid);
