/*
 * Turns a sound name into the path of an existing file, or into one of the built-in sounds.
 * SoundDataDirs reads the search directories from the environment, and its result is handed to
 * ResolveSoundName and DefaultSoundFile, which probe the disk on each call and keep nothing
 * between calls. An empty path means that no file was found. BuiltInSoundFor works on the text of
 * the name alone and never looks at the disk.
 */
#include "platform/SoundNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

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

constexpr std::array<std::pair<std::string_view, EBuiltInSound>, 5> MediaSounds{{
    {"chimes", EBuiltInSound::Chimes},
    {"tada", EBuiltInSound::Tada},
    {"ding", EBuiltInSound::Ding},
    {"chord", EBuiltInSound::Chord},
    {"notify", EBuiltInSound::Notify},
}};

// Tried in this order within one directory. The directory counts first: a .wav in an earlier one
// wins over an .oga in a later one.
constexpr std::array<std::string_view, 3> ThemeExtensions{".oga", ".ogg", ".wav"};

bool IsRegularFile(const std::string& Path) {
    struct stat Info {};
    return stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

// A dot or a separator marks a path or file name, which is not looked up in the theme.
bool IsBareName(std::string_view Name) {
    return !Name.empty() && Name.find_first_of("/\\.") == std::string_view::npos;
}

// A path such as "c:\windows\media\ding.wav" belongs to a drive that this system does not have.
bool HasDriveLetter(std::string_view Name) {
    return Name.size() >= 2 && std::isalpha(static_cast<unsigned char>(Name[0])) != 0 &&
           Name[1] == ':';
}

std::string ThemeSound(std::string_view SoundName, const std::vector<std::string>& DataDirs) {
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

// An unset variable and an empty one look the same to callers. The view points into the
// environment itself, so it must not outlive a change to that variable.
std::string_view EnvironmentValue(const char* Variable) {
    const char* Value = std::getenv(Variable);
    return Value != nullptr ? Value : "";
}

// The base directory rules ignore relative entries.
void AddAbsoluteDirs(std::string_view List, std::vector<std::string>& Dirs) {
    while (!List.empty()) {
        // Without a further colon, find gives npos and the clamp makes the entry run to the end.
        // "/a:b:/c" adds "/a" and "/c".
        const std::size_t End = std::min(List.find(':'), List.size());
        if (List.front() == '/') {
            Dirs.emplace_back(List.substr(0, End));
        }
        // The last entry has no colon to skip; unclamped, End + 1 would run past the end of List.
        List.remove_prefix(std::min(End + 1, List.size()));
    }
}

} // namespace

std::vector<std::string> SoundDataDirs() {
    std::vector<std::string> Dirs;
    const std::string_view DataHome = EnvironmentValue("XDG_DATA_HOME");
    const std::string_view Home = EnvironmentValue("HOME");
    if (!DataHome.empty()) {
        AddAbsoluteDirs(DataHome, Dirs);
    } else if (!Home.empty()) {
        AddAbsoluteDirs(std::string(Home) + "/.local/share", Dirs);
    }
    const std::string_view DataDirs = EnvironmentValue("XDG_DATA_DIRS");
    AddAbsoluteDirs(DataDirs.empty() ? "/usr/local/share:/usr/share" : DataDirs, Dirs);
    return Dirs;
}

std::string ResolveSoundName(std::string_view Name, const std::vector<std::string>& DataDirs) {
    if (IsBareName(Name)) {
        const auto* Alias = std::find_if(SystemAliases.begin(), SystemAliases.end(),
                                         [&](const auto& Entry) { return Entry.first == Name; });
        // "SystemHand" looks for "dialog-error"; a bare name that is no alias is looked up as it
        // stands.
        std::string Path =
            ThemeSound(Alias != SystemAliases.end() ? Alias->second : Name, DataDirs);
        if (!Path.empty()) {
            return Path;
        }
    }
    // A bare name the theme lacks also gets here and is tried relative to the working directory.
    std::string Path(Name);
    if (!Path.empty() && IsRegularFile(Path)) {
        return Path;
    }
    // A backslash is a legal character in a file name here, so the name was tried unchanged first.
    // Now "media\ding.wav" is tried as "media/ding.wav".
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

std::optional<EBuiltInSound> BuiltInSoundFor(std::string_view Name) {
    // Without a separator, npos + 1 wraps to 0 and the name stays whole.
    // "c:\windows\media\Ding.WAV" becomes "Ding.WAV", then "Ding", which matches "ding".
    Name.remove_prefix(std::min(Name.find_last_of("/\\") + 1, Name.size()));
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
