/*
 * Copies the program with modules from its folder, and builds the environments that decide where
 * its sound goes.
 */
#include "Program.h"

#include <fstream>

std::string PimzelExecutable() {
    return PIMZEL_EXECUTABLE;
}

std::string CopyPimzelTo(const std::filesystem::path& Folder,
                         const std::filesystem::path& Program) {
    // copy_file throws if the target exists, so Folder must not hold a copy yet.
    std::filesystem::copy_file(Program, Folder / Program.filename());
    // Its modules go with it: the program finds them beside itself.
    for (const char* Module :
         {"pimzel-sound.so", "pimzel-sound-card.so", "pimzel-text.so", "pimzel-wayland.so"}) {
        std::filesystem::copy_file(Program.parent_path() / Module, Folder / Module);
    }
    return (Folder / Program.filename()).string();
}

std::map<std::string, std::string> QuietSound() {
    // An empty ALSA configuration names no device at all.
    return {{"PULSE_SERVER", "unix:/nonexistent/pimzel-test"}, {"ALSA_CONFIG_PATH", "/dev/null"}};
}

std::map<std::string, std::string> SoundToFile(const std::filesystem::path& Folder,
                                               const std::filesystem::path& Audio) {
    const std::filesystem::path Config = Folder / "alsa.conf";
    // The temporary stream is closed at the end of this statement, so the configuration is on disk
    // before a program can start with it. Audio stands between double quotes there, so its path
    // must contain none.
    std::ofstream(Config) << "pcm.!default { type file slave.pcm { type null } file \""
                          << Audio.string() << "\" format raw }\n";
    return {{"PULSE_SERVER", "unix:/nonexistent/pimzel-test"}, {"ALSA_CONFIG_PATH", Config}};
}
