/*
 * Runs a PulseAudio or PipeWire server as child processes whose environment puts their sockets and
 * home inside one folder, so that pactl and parec reach this server and not the user's own. Start
 * launches the daemons in the order they depend on each other and returns once pactl gets an
 * answer. AddSink must follow before Record, which listens to that sink's monitor. Kill ends the
 * sound daemons but keeps the session bus, so Start can follow it.
 */
#include "PrivateSoundServer.h"

#include <signal.h>

namespace fs = std::filesystem;

// FEnvironment is built from FRun, also through Socket(), so FRun must stay declared before it.
TSoundServer::TSoundServer(bool PipeWire, const fs::path& Folder)
    : FPipeWire(PipeWire),
      FRun(Folder / "run"), FEnvironment{{"XDG_RUNTIME_DIR", FRun.string()},
                                         {"HOME", (Folder / "home").string()},
                                         {"DBUS_SESSION_BUS_ADDRESS",
                                          "unix:path=" + (FRun / "bus").string()},
                                         {"PULSE_SERVER", "unix:" + Socket().string()}} {
    fs::create_directories(FRun);
    fs::create_directories(Folder / "home");
}

bool TSoundServer::Start() {
    if (FPipeWire) {
        // The bus outlives Kill, so a second Start uses it again.
        if (FBus == nullptr) {
            FBus =
                Launch("dbus-daemon", {"--session", "--nofork",
                                       "--address=" + FEnvironment.at("DBUS_SESSION_BUS_ADDRESS")});
            if (!WaitFor([&] { return fs::exists(FRun / "bus"); }, 10s)) {
                return false;
            }
        }
        FProcesses.push_back(Launch("pipewire", {}));
        if (!WaitFor([&] { return fs::exists(FRun / "pipewire-0"); }, 10s)) {
            return false;
        }
        // Both are clients of the PipeWire socket, hence the wait for it above.
        FProcesses.push_back(Launch("wireplumber", {}));
        FProcesses.push_back(Launch("pipewire-pulse", {}));
    } else {
        // With -n no default script is read, so only the protocol module is loaded and there is no
        // sink yet.
        FProcesses.push_back(
            Launch("pulseaudio",
                   {"-n", "--daemonize=no", "--exit-idle-time=-1", "-L",
                    "module-native-protocol-unix auth-anonymous=1 socket=" + Socket().string()}));
    }
    return WaitFor([&] { return Control({"info"}); }, 10s);
}

void TSoundServer::Kill() {
    for (const auto& Process : FProcesses) {
        kill(Process->Pid(), SIGKILL);
        // Waits until the process is really gone, so that a following Start does not meet it.
        Process->WaitForExit(10s);
    }
    FProcesses.clear();
}

bool TSoundServer::AddSink() {
    // PipeWire makes the sink a moment after it has taken the module: until then it cannot be
    // the default.
    return Control(
               {"load-module", "module-null-sink", "sink_name=out", "rate=48000", "channels=2"}) &&
           WaitFor(
               [&] {
                   return Control({"set-default-sink", "out"});
               },
               10s);
}

bool TSoundServer::RemoveSink() {
    return Control({"unload-module", "module-null-sink"});
}

std::unique_ptr<TChild> TSoundServer::Record(const fs::path& File) const {
    auto Recorder = std::make_unique<TChild>(
        "parec",
        std::vector<std::string>{"-d", "out.monitor", "--raw", "--format=s16le", "--rate=48000",
                                 "--channels=2", "--latency-msec=5", File.string()},
        FEnvironment);
    // Once bytes arrive the recorder is running, so what is played after the return is captured.
    // File must be new or empty, or old bytes would end the wait.
    if (!WaitFor([&] { return fs::exists(File) && fs::file_size(File) > 0; }, 10s)) {
        return nullptr;
    }
    return Recorder;
}

std::unique_ptr<TChild> TSoundServer::Launch(const std::string& Program,
                                             const std::vector<std::string>& Arguments) const {
    return std::make_unique<TChild>(Program, Arguments, FEnvironment);
}

bool TSoundServer::Control(const std::vector<std::string>& Arguments) const {
    TChild Pactl("pactl", Arguments, FEnvironment);
    // A time-out gives no value, which compares unequal to 0 and so counts as failure.
    return Pactl.WaitForExit(10s) == 0;
}
