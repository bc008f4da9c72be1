#include "Program.h"

#include <fstream>
#include <iterator>

std::string PimzelExecutable() {
    return PIMZEL_EXECUTABLE;
}

std::string CopyPimzelTo(const std::filesystem::path& Folder,
                         const std::filesystem::path& Program) {
    std::filesystem::copy_file(Program, Folder / Program.filename());
    // Its modules go with it, every one the build made beside it: the program finds them there.
    for (const auto& Each : std::filesystem::directory_iterator(Program.parent_path())) {
        if (Each.path().extension() == ".so" && Each.is_regular_file()) {
            std::filesystem::copy_file(Each.path(), Folder / Each.path().filename());
        }
    }
    return (Folder / Program.filename()).string();
}

std::string MappedFiles(pid_t Pid) {
    std::ifstream Maps("/proc/" + std::to_string(Pid) + "/maps");
    return {std::istreambuf_iterator<char>(Maps), {}};
}

std::map<std::string, std::string> QuietSound() {
    // An empty ALSA configuration names no device at all.
    return {{"PULSE_SERVER", "unix:/nonexistent/pimzel-test"}, {"ALSA_CONFIG_PATH", "/dev/null"}};
}

std::map<std::string, std::string> SoundToFile(const std::filesystem::path& Folder,
                                               const std::filesystem::path& Audio) {
    const std::filesystem::path Config = Folder / "alsa.conf";
    std::ofstream(Config) << "pcm.!default { type file slave.pcm { type null } file \""
                          << Audio.string() << "\" format raw }\n";
    return {{"PULSE_SERVER", "unix:/nonexistent/pimzel-test"}, {"ALSA_CONFIG_PATH", Config}};
}
