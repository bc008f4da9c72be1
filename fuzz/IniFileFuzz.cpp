// The settings reader on any file, through its interface alone (a file name, ReadString), so it
// holds for whichever implementation is built: it gives a value or the default, and never
// crashes, hangs or throws.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/IniFiles.h"

namespace {

// One file per fuzzing process, rewritten for each input and removed at exit.
class TScratchFile {
public:
    TScratchFile()
        : FPath(std::filesystem::temp_directory_path() /
                ("pimzel-fuzz-" + std::to_string(getpid()) + ".ini")) {}
    ~TScratchFile() { std::filesystem::remove(FPath); }

    const std::string& Write(const std::uint8_t* Data, std::size_t Size) {
        std::ofstream(FPath, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
        return FPath.native();
    }

private:
    std::filesystem::path FPath;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TScratchFile File;
    const TIniFile Settings(File.Write(Data, Size));
    for (const char* Ident : {"left", "right", "middle", ""}) {
        Settings.ReadString("Sound", Ident, "default");
    }
    Settings.ReadString("", "left", "default");
    return 0;
}
