#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound/BuiltInSounds.h"

// The data directories where sound themes are looked for, the most important first: the user's
// own ($XDG_DATA_HOME, else ~/.local/share), then the system's ($XDG_DATA_DIRS, else
// /usr/local/share and /usr/share).
std::vector<std::string> SoundDataDirs();

// The file to play for a sound name, or the empty text where nothing of that name exists and the
// default sound is to play. A bare name (no '/', '\\' or '.') is looked up as a system sound
// alias or a theme sound first; then the name is taken as a path, then as one written with
// backslashes.
std::string ResolveSoundName(std::string_view Name, const std::vector<std::string>& DataDirs);

// The theme's default sound, or the empty text where the theme is not installed.
std::string DefaultSoundFile(const std::vector<std::string>& DataDirs);

// The built-in sound for a name of the Windows media folder ("chimes",
// "c:\\windows\\media\\tada.wav", ...: the file name, any folder, any case, with or without
// ".wav"), for when no file of that name can be found; nothing for any other name.
std::optional<TBuiltInSound> BuiltInSoundFor(std::string_view Name);
