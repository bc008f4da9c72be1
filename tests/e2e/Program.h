#pragma once

// The program under test: where the build put it, copies of it elsewhere, and the sound
// environments it is started in.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

// The path of the program under test, set by the build.
std::string PimzelExecutable();
// Copies Program (the build's by default) and the modules it loads from beside itself into
// Folder, and gives the copy's path: a program that finds there only what a test puts beside it.
std::string CopyPimzelTo(const std::filesystem::path& Folder,
                         const std::filesystem::path& Program = PimzelExecutable());

// What process Pid has mapped: /proc/PID/maps.
std::string MappedFiles(pid_t Pid);

// The environment that keeps the program under test off the desktop's own sound server and off
// the sound card: no server answers, and ALSA knows no device, so presses are silent.
std::map<std::string, std::string> QuietSound();
// The same, but with ALSA's default device a file: Audio, written afresh (raw 16-bit stereo)
// each time the program opens the device, and closed when it closes it. The device's
// configuration goes to Folder.
std::map<std::string, std::string> SoundToFile(const std::filesystem::path& Folder,
                                               const std::filesystem::path& Audio);
