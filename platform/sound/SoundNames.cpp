/*
 * Turns a sound name into the file to play, or into a built-in sound when there is no such file.
 * ResolveSoundName tries the theme folders, then the name as a path, and reports failure as empty
 * text; the sound service then asks BuiltInSoundFor. Nothing is cached here, so each lookup
 * queries the file system again.
 */
#include "platform/sound/SoundNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/process/BaseDirectories.h"

namespace {

// The system sound aliases a settings file may name, and the freedesktop theme sounds that play
// the same part on a Linux desktop.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> SystemAliases{{
    {"SystemAsterisk", "dialog-information"},
    {"SystemExclamation", "dialog-warning"},
    {"SystemHand", "dialog-error"},
    {"SystemQuestion", "dialog-question"},
    {"SystemDefault", "bell"},
    {"SystemStart", "desktop-login"},
    {"SystemExit", "desktop-logout"},
}};

constexpr std::array<std::pair<std::string_view, TBuiltInSound>, 5> MediaSounds{{
    {"chimes", TBuiltInSound::Chimes},
    {"tada", TBuiltInSound::Tada},
    {"ding", TBuiltInSound::Ding},
    {"chord", TBuiltInSound::Chord},
    {"notify", TBuiltInSound::Notify},
}};

constexpr std::array<std::string_view, 3> ThemeExtensions{".oga", ".ogg", ".wav"};

bool IsRegularFile(const std::string& Path) {
    struct stat Info {};
    return stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

// Theme paths are built by joining text, so a name with a separator or a dot must not get that
// far: it could point outside the theme folder or carry a second extension.
bool IsBareName(std::string_view Name) {
    return !Name.empty() && Name.find_first_of("/\\.") == std::string_view::npos;
}

// A path such as "c:\windows\media\ding.wav" belongs to a drive that this system does not have.
bool HasDriveLetter(std::string_view Name) {
    return Name.size() >= 2 && std::isalpha(static_cast<unsigned char>(Name[0])) != 0 &&
           Name[1] == ':';
}

std::string ThemeSound(std::string_view SoundName, const std::vector<std::string>& DataDirs) {
    // The directory outranks the extension: a ".wav" in the first directory wins over an ".oga" in
    // the second.
    for (const std::string& Dir : DataDirs) {
        for (std::string_view Extension : ThemeExtensions) {
            std::string Path = Dir + "/sounds/freedesktop/stereo/";
            Path.append(SoundName).append(Extension);
            if (IsRegularFile(Path)) {
                return Path;
            }
        }
    }
    return {};
}

bool SameLetters(std::string_view Left, std::string_view Right) {
    return std::equal(Left.begin(), Left.end(), Right.begin(), Right.end(), [](char A, char B) {
        return std::tolower(static_cast<unsigned char>(A)) ==
               std::tolower(static_cast<unsigned char>(B));
    });
}

} // namespace

std::vector<std::string> SoundDataDirs() {
    return BaseDirectories(TBaseDirectories::Data);
}

std::string ResolveSoundName(std::string_view Name, const std::vector<std::string>& DataDirs) {
    if (IsBareName(Name)) {
        // Aliases match by exact case, unlike the media names in BuiltInSoundFor.
        const auto* Alias = std::find_if(SystemAliases.begin(), SystemAliases.end(),
                                         [&](const auto& Entry) { return Entry.first == Name; });
        std::string Path =
            ThemeSound(Alias != SystemAliases.end() ? Alias->second : Name, DataDirs);
        if (!Path.empty()) {
            return Path;
        }
    }
    // A bare name the theme lacks also ends up here, as a path relative to the working directory.
    std::string Path(Name);
    if (!Path.empty() && IsRegularFile(Path)) {
        return Path;
    }
    // A backslash is a legal character in a Linux file name, so the path is tried unchanged before
    // this. Without the drive check, "c:\a.wav" would become "c:/a.wav", a relative path into a
    // folder called "c:".
    if (Path.find('\\') != std::string::npos && !HasDriveLetter(Path)) {
        std::replace(Path.begin(), Path.end(), '\\', '/');
        if (IsRegularFile(Path)) {
            return Path;
        }
    }
    return {};
}

std::string DefaultSoundFile(const std::vector<std::string>& DataDirs) {
    return ThemeSound("bell", DataDirs);
}

std::optional<TBuiltInSound> BuiltInSoundFor(std::string_view Name) {
    // Without a separator, npos + 1 wraps to 0 and nothing is removed. For
    // "c:\windows\media\Tada.WAV" the last one is at 16, so 17 characters go and "Tada.WAV" is
    // left.
    Name.remove_prefix(std::min(Name.find_last_of("/\\") + 1, Name.size()));
    // The strict comparison keeps a name that is only ".wav" from being cut down to nothing.
    if (constexpr std::string_view Wave = ".wav";
        Name.size() > Wave.size() && SameLetters(Name.substr(Name.size() - Wave.size()), Wave)) {
        Name.remove_suffix(Wave.size());
    }
    for (const auto& [MediaName, Sound] : MediaSounds) {
        if (SameLetters(Name, MediaName)) {
            return Sound;
        }
    }
    return std::nullopt;
}
