// The settings reader on any file: through the file, it gives a value or the default and never
// crashes, hangs or throws; and its parser gives the same answer however the bytes are split
// into the pieces a read returns.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/settings/IniFiles.h"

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

// The answer for Ident with the file fed whole, and fed in pieces of Step bytes.
void CheckPieces(std::string_view File, std::string_view Ident, std::size_t Step) {
    TIniLookup Whole("Sound", Ident);
    Whole.Feed(File);
    TIniLookup Pieces("Sound", Ident);
    for (std::size_t At = 0; At < File.size() && !Pieces.Feed(File.substr(At, Step)); At += Step) {
    }
    if (Whole.Finish() != Pieces.Finish()) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TScratchFile File;
    const TIniFile Settings(File.Write(Data, Size));
    for (const char* Ident : {"left", "right", "middle", ""}) {
        Settings.ReadString("Sound", Ident, "default");
    }
    Settings.ReadString("", "left", "default");

    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    const std::size_t Step = Size == 0 ? 1 : 1 + Data[0] % 7;
    for (const char* Ident : {"left", "middle"}) {
        CheckPieces(Bytes, Ident, Step);
    }
    return 0;
}
