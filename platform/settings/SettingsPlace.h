#pragma once

#include <string>
#include <string_view>

// Where the settings file FileName is read from. The folder the executable lies in comes first,
// so that a program copied whole, or run from its build tree, keeps its settings beside it. An
// installed program's folder belongs to root, so where no file is there the user's own comes
// next, in a folder named after the file in the user's configuration directory
// ($XDG_CONFIG_HOME, else ~/.config: ~/.config/pimzel/pimzel.ini for pimzel.ini), then the
// system's, in each of $XDG_CONFIG_DIRS (else /etc/xdg) in turn.
//
// The first of these places that holds a file the program can read is the one: a file there that
// it may not read, or a directory or FIFO of that name, is passed over like a missing file, so that
// it cannot hide the user's own. Empty where no place holds one; so is a ProgramFolder that is
// empty, as where the executable's path is not known, and no folder is then read in its place.
std::string FindSettingsFile(const std::string& ProgramFolder, std::string_view FileName);
