#pragma once

// A sound server of a test's or a benchmark's own: PulseAudio, or PipeWire with its PulseAudio
// service (and WirePlumber and a session bus, which it needs), in a folder of its own, with or
// without the null sink "out". It is killed by its processes' ids, and started again on the same
// socket.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/Process.h"

class TSoundServer {
public:
    TSoundServer(bool PipeWire, const std::filesystem::path& Folder);

    // What a client needs to play on it.
    const std::map<std::string, std::string>& Environment() const { return FEnvironment; }
    std::string Address() const { return FEnvironment.at("PULSE_SERVER"); }

    // Starts the server, without a sink; true once it answers.
    bool Start();
    // Kills the server, as a crash or an upgrade would end it.
    void Kill();
    // Loads the null sink "out" and makes it the default; true if the server took it.
    bool AddSink();
    bool RemoveSink();
    // What the sink plays from now on, recorded from its monitor into File (raw 16-bit stereo at
    // 48 kHz); null if the recorder did not start.
    std::unique_ptr<TChild> Record(const std::filesystem::path& File) const;

private:
    std::filesystem::path Socket() const { return FRun / "pulse/native"; }
    std::unique_ptr<TChild> Launch(const std::string& Program,
                                   const std::vector<std::string>& Arguments) const;
    bool Control(const std::vector<std::string>& Arguments) const;

    bool FPipeWire;
    std::filesystem::path FRun;
    std::map<std::string, std::string> FEnvironment;
    std::unique_ptr<TChild> FBus;
    std::vector<std::unique_ptr<TChild>> FProcesses;
};
