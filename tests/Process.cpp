/*
 * Starts child processes, waits on them and reads their figures from /proc. TChild builds the
 * environment and arguments and spawns the program; Running reaps it and keeps its status, and
 * WaitForExit and Terminate work by polling Running through WaitFor. WaitWhileWorking instead
 * watches the processor time that ReadProcessStats reports, which tells a slow process from an
 * idle one.
 */
#include "tests/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

bool WaitFor(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    // The condition is tested before the deadline, so it gets one try even with a Timeout of zero,
    // and one more after the sleep that passes the deadline.
    while (!Condition()) {
        if (std::chrono::steady_clock::now() > Deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

bool WaitWhileWorking(pid_t Pid, const std::function<bool()>& Condition,
                      std::chrono::milliseconds Quiet) {
    // Below ctest's timeout, so that a program busy for ever fails here with a message.
    constexpr auto Longest = 4min;
    const auto Start = std::chrono::steady_clock::now();
    auto WorkedAt = Start;
    // Throws if Pid is gone, here and in the loop, and the exception goes on to the caller.
    double RunSeconds = ReadProcessStats(Pid).RunSeconds;
    while (!Condition()) {
        const auto Now = std::chrono::steady_clock::now();
        if (const double Ran = ReadProcessStats(Pid).RunSeconds; Ran > RunSeconds) {
            RunSeconds = Ran;
            WorkedAt = Now;
        }
        // With Quiet at 5 s and work last seen at second 3, this gives up after second 8.
        if (Now - WorkedAt > Quiet || Now - Start > Longest) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TChild::TChild(const std::string& Program, const std::vector<std::string>& Arguments,
               const std::map<std::string, std::string>& Environment,
               const std::string& StderrFile) {
    // A map keeps one value for a name, so the entries given replace ours instead of standing
    // beside them.
    std::map<std::string, std::string> Variables;
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
        const std::string Text = *Entry;
        const auto Equals = Text.find('=');
        Variables[Text.substr(0, Equals)] =
            Equals == std::string::npos ? "" : Text.substr(Equals + 1);
    }
    for (const auto& [Name, Value] : Environment) {
        Variables[Name] = Value;
    }
    std::vector<std::string> Strings;
    for (const auto& [Name, Value] : Variables) {
        Strings.push_back(Name + "=" + Value);
    }
    // Filled only once Strings is complete: growing it could move the strings and leave these
    // pointers dangling. The same holds for Argv and ArgStrings.
    std::vector<char*> Envp;
    for (std::string& Each : Strings) {
        Envp.push_back(Each.data());
    }
    // posix_spawnp finds the end of both arrays by a null pointer.
    Envp.push_back(nullptr);
    std::vector<std::string> ArgStrings{Program};
    ArgStrings.insert(ArgStrings.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> Argv;
    for (std::string& Each : ArgStrings) {
        Argv.push_back(Each.data());
    }
    Argv.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO,
                                     StderrFile.empty() ? "/dev/null" : StderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Returns the error number itself, so errno is not consulted. Program is looked up in PATH
    // unless its name holds a slash.
    const int Error =
        posix_spawnp(&FPid, Program.c_str(), &Actions, nullptr, Argv.data(), Envp.data());
    // Comes before the throw, so that both ways out free the actions.
    posix_spawn_file_actions_destroy(&Actions);
    if (Error != 0) {
        throw std::runtime_error("cannot start " + Program + ": " + std::strerror(Error));
    }
}

TChild::~TChild() {
    // Running comes first: once the child is reaped, its id may belong to another process and must
    // not be signalled. The wait after the kill keeps a zombie from staying behind.
    if (Running()) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
}

bool TChild::Running() {
    if (FStatus) {
        return false;
    }
    int WaitStatus = 0;
    // WNOHANG gives 0 at once while the child runs. A child that ended is reaped here, which works
    // only once, so its status is kept in FStatus for later calls.
    if (waitpid(FPid, &WaitStatus, WNOHANG) == FPid) {
        FStatus = WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : -1;
        return false;
    }
    return true;
}

bool TChild::Terminate(std::chrono::milliseconds Timeout) {
    // A child that has already ended gets no signal and counts as done. One that outlasts Timeout
    // is left running, for the destructor to kill.
    if (Running()) {
        kill(FPid, SIGTERM);
    }
    return WaitForExit(Timeout).has_value();
}

std::optional<int> TChild::WaitForExit(std::chrono::milliseconds Timeout) {
    // The result can be ignored: Running sets FStatus once the child ended, and after a timeout it
    // is still empty.
    WaitFor([this] { return !Running(); }, Timeout);
    return FStatus;
}

std::string WriteBusConfig(const std::filesystem::path& Folder, const std::string& Type,
                           const std::string& Socket, const std::string& ServiceFolder) {
    const std::filesystem::path Config = Folder / (Type + "-bus.conf");
    // Closed, and so written out, when the function returns.
    std::ofstream File(Config);
    File << "<busconfig><type>" << Type << "</type><listen>unix:path=" << Socket
         << "</listen><auth>EXTERNAL</auth>";
    if (!ServiceFolder.empty()) {
        File << "<servicedir>" << ServiceFolder << "</servicedir>";
    }
    File << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    return Config.string();
}

namespace {

// A thread that ends while this reads adds nothing.
void AddThreadStats(const std::string& Directory, TProcessStats& Stats) {
    std::error_code Gone;
    // With the error code, a folder that cannot be opened gives an empty walk in place of an
    // exception.
    for (const auto& Thread : std::filesystem::directory_iterator(Directory + "/task", Gone)) {
        // The first field: nanoseconds on a processor.
        std::ifstream Schedule(Thread.path() / "schedstat");
        unsigned long long Nanoseconds = 0;
        if (Schedule >> Nanoseconds) {
            Stats.RunSeconds += static_cast<double>(Nanoseconds) / 1e9;
        }
        std::ifstream ThreadStatus(Thread.path() / "status");
        for (std::string Line; std::getline(ThreadStatus, Line);) {
            if (Line.starts_with("voluntary_ctxt_switches:") ||
                Line.starts_with("nonvoluntary_ctxt_switches:")) {
                Stats.ContextSwitches += std::stoll(Line.substr(Line.find(':') + 1));
            }
        }
    }
}

} // namespace

TProcessStats ReadProcessStats(pid_t Pid) {
    const std::string Directory = "/proc/" + std::to_string(Pid);
    TProcessStats Stats;
    std::ifstream StatFile(Directory + "/stat");
    std::string Stat;
    std::getline(StatFile, Stat);
    // The command name in parentheses may hold blanks; the fields after it are plain numbers.
    const auto Close = Stat.rfind(')');
    if (Close == std::string::npos) {
        throw std::runtime_error("process " + std::to_string(Pid) + " is gone");
    }
    std::istringstream Fields(Stat.substr(Close + 2));
    // Skipping the parenthesis and the blank starts these at field 3, so fields 14 and 15 land at
    // 11 and 12.
    std::vector<std::string> Values(13);
    for (std::string& Value : Values) {
        Fields >> Value;
    }
    // Fields 14 and 15 of the file: user and system time in clock ticks.
    Stats.CpuSeconds = static_cast<double>(std::stoull(Values[11]) + std::stoull(Values[12])) /
                       static_cast<double>(sysconf(_SC_CLK_TCK));

    std::ifstream StatusFile(Directory + "/status");
    for (std::string Line; std::getline(StatusFile, Line);) {
        // Gives MiB: stod stops at the unit, so 20480 kB becomes 20.
        const auto Kib = [&Line] { return std::stod(Line.substr(Line.find(':') + 1)) / 1024; };
        if (Line.starts_with("VmRSS:")) {
            Stats.RssMiB = Kib();
        } else if (Line.starts_with("VmHWM:")) {
            Stats.PeakRssMiB = Kib();
        } else if (Line.starts_with("Threads:")) {
            Stats.Threads = std::stoi(Line.substr(Line.find(':') + 1));
        }
    }
    // Without an error code this throws if the folder cannot be opened, unlike the walk over the
    // threads.
    for ([[maybe_unused]] const auto& Entry :
         std::filesystem::directory_iterator(Directory + "/fd")) {
        ++Stats.OpenFiles;
    }
    AddThreadStats(Directory, Stats);
    return Stats;
}
