#include "platform/backends/wayland/CursorFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

namespace {

// A theme inherits from a few others at most; the bound keeps a loop of them from running on.
constexpr int MaxThemes = 16;
// An index.theme is a page of names; the Inherits line is read from its first 64 KiB.
constexpr std::streamsize MaxIndexBytes = 64 * 1024;
// What a cursor file may hold: no more entries than libXcursor reads, no image wider or taller
// than four times the largest size asked for (XCURSOR_SIZE is bounded to 256).
constexpr std::uint32_t MaxEntries = 0x10000;
constexpr std::uint32_t MaxImageSide = 1024;

constexpr std::uint32_t FileMagic = 0x72756358; // "Xcur", little-endian
constexpr std::uint32_t ImageType = 0xfffd0002;
constexpr std::uint32_t ImageHeaderBytes = 36;

struct TCloseFile {
    void operator()(std::FILE* File) const { std::fclose(File); }
};
using TFile = std::unique_ptr<std::FILE, TCloseFile>;

// The file's words are little-endian, whatever the machine's order.
bool ReadWords(std::FILE* File, std::span<std::uint32_t> Words) {
    if (std::fread(Words.data(), 4, Words.size(), File) != Words.size()) {
        return false;
    }
    if constexpr (std::endian::native == std::endian::big) {
        for (std::uint32_t& Word : Words) {
            Word = (Word >> 24) | ((Word >> 8) & 0xff00) | ((Word << 8) & 0xff0000) | (Word << 24);
        }
    }
    return true;
}

std::filesystem::path Expanded(std::string_view Folder) {
    if (Folder.starts_with("~")) {
        const char* Home = std::getenv("HOME");
        return std::string(Home != nullptr ? Home : "") + std::string(Folder.substr(1));
    }
    return std::string(Folder);
}

// The themes Theme's index.theme names after "Inherits=", from the first folder that has one.
std::vector<std::string> Inherited(std::string_view Theme,
                                   std::span<const std::filesystem::path> Path) {
    for (const std::filesystem::path& Folder : Path) {
        std::ifstream Index(Folder / Theme / "index.theme");
        if (!Index) {
            continue;
        }
        std::vector<std::string> Themes;
        std::streamsize Read = 0;
        for (std::string Line; Read < MaxIndexBytes && std::getline(Index, Line);) {
            Read += static_cast<std::streamsize>(Line.size()) + 1;
            if (!Line.starts_with("Inherits")) {
                continue;
            }
            const std::size_t Equals = Line.find('=');
            std::string_view Names = std::string_view(Line).substr(
                Equals == std::string::npos ? Line.size() : Equals + 1);
            while (!Names.empty()) {
                const std::size_t End = std::min(Names.find_first_of(",;"), Names.size());
                std::string_view Name = Names.substr(0, End);
                Name.remove_prefix(std::min(Name.find_first_not_of(" \t"), Name.size()));
                Name.remove_suffix(Name.size() -
                                   std::min(Name.find_last_not_of(" \t\r") + 1, Name.size()));
                if (!Name.empty()) {
                    Themes.emplace_back(Name);
                }
                Names.remove_prefix(std::min(End + 1, Names.size()));
            }
            return Themes;
        }
        return Themes;
    }
    return {};
}

} // namespace

std::vector<std::filesystem::path> CursorSearchPath() {
    std::string Folders;
    if (const char* Given = std::getenv("XCURSOR_PATH"); Given != nullptr && *Given != '\0') {
        Folders = Given;
    } else {
        const char* DataHome = std::getenv("XDG_DATA_HOME");
        Folders = (DataHome != nullptr && *DataHome != '\0' ? std::string(DataHome)
                                                            : std::string("~/.local/share")) +
                  "/icons:~/.icons:/usr/share/icons:/usr/share/pixmaps:~/.cursors:"
                  "/usr/share/cursors/xorg-x11:/usr/X11R6/lib/X11/icons";
    }
    std::vector<std::filesystem::path> Path;
    std::string_view Rest = Folders;
    while (!Rest.empty()) {
        const std::size_t End = std::min(Rest.find(':'), Rest.size());
        if (End > 0) {
            Path.push_back(Expanded(Rest.substr(0, End)));
        }
        Rest.remove_prefix(std::min(End + 1, Rest.size()));
    }
    return Path;
}

std::optional<std::filesystem::path> FindCursorFile(std::string_view Theme, std::string_view Name,
                                                    std::span<const std::filesystem::path> Path) {
    // Breadth first, each theme once: a theme's own folders before any it inherits.
    std::vector<std::string> Themes{std::string(Theme)};
    for (std::size_t Next = 0; Next < Themes.size() && Next < MaxThemes; ++Next) {
        for (const std::filesystem::path& Folder : Path) {
            const std::filesystem::path File = Folder / Themes[Next] / "cursors" / Name;
            std::error_code Error;
            if (std::filesystem::is_regular_file(File, Error)) {
                return File;
            }
        }
        for (std::string& Parent : Inherited(Themes[Next], Path)) {
            if (std::find(Themes.begin(), Themes.end(), Parent) == Themes.end()) {
                Themes.push_back(std::move(Parent));
            }
        }
    }
    return std::nullopt;
}

std::optional<TCursorImage> ReadCursorFile(const std::filesystem::path& File, int Size) {
    const TFile Opened(std::fopen(File.c_str(), "rb"));
    if (Opened == nullptr) {
        return std::nullopt;
    }
    std::FILE* In = Opened.get();
    // The header: magic, its own size, the version, the number of entries.
    std::array<std::uint32_t, 4> Header{};
    if (!ReadWords(In, Header) || Header[0] != FileMagic || Header[1] < 16 ||
        Header[3] > MaxEntries || std::fseek(In, static_cast<long>(Header[1]), SEEK_SET) != 0) {
        return std::nullopt;
    }
    // Each entry: its type, its nominal size, where in the file it is.
    std::vector<std::uint32_t> Entries(static_cast<std::size_t>(Header[3]) * 3);
    if (!ReadWords(In, Entries)) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> Best;
    std::uint32_t Position = 0;
    for (std::size_t I = 0; I < Header[3]; ++I) {
        const std::uint32_t Type = Entries[3 * I];
        const std::uint32_t Nominal = Entries[3 * I + 1];
        const auto Distance = [&](std::uint32_t Each) {
            return std::abs(static_cast<long long>(Each) - Size);
        };
        if (Type == ImageType && (!Best || Distance(Nominal) < Distance(*Best))) {
            Best = Nominal;
            Position = Entries[3 * I + 2];
        }
    }
    // The image: its header's size, type, nominal size, version, width, height, hotspot, delay.
    std::array<std::uint32_t, 9> Image{};
    if (!Best || std::fseek(In, static_cast<long>(Position), SEEK_SET) != 0 ||
        !ReadWords(In, Image) || Image[0] != ImageHeaderBytes || Image[1] != ImageType ||
        Image[4] == 0 || Image[5] == 0 || Image[4] > MaxImageSide || Image[5] > MaxImageSide ||
        Image[6] >= Image[4] || Image[7] >= Image[5]) {
        return std::nullopt;
    }
    TCursorImage Read{static_cast<int>(Image[4]), static_cast<int>(Image[5]),
                      static_cast<int>(Image[6]), static_cast<int>(Image[7]),
                      std::vector<std::uint32_t>(static_cast<std::size_t>(Image[4]) * Image[5])};
    if (!ReadWords(In, Read.Pixels)) {
        return std::nullopt;
    }
    return Read;
}
