#pragma once

#include <string>
#include <vector>

// The freedesktop base directories, where programs look for files that the user or the system
// gives them, the most important first: the user's own, then the system's. Entries that are not
// absolute paths are left out, as the base directory rules ask.
enum class TBaseDirectories {
    // $XDG_DATA_HOME (else ~/.local/share), then $XDG_DATA_DIRS (else /usr/local/share and
    // /usr/share).
    Data,
    // $XDG_CONFIG_HOME (else ~/.config), then $XDG_CONFIG_DIRS (else /etc/xdg).
    Config,
};

std::vector<std::string> BaseDirectories(TBaseDirectories Kind);
