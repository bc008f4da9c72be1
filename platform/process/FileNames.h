#pragma once

#include <string>

// The running executable's full path, symlinks resolved; empty if the system does not tell.
std::string ExecutablePath();

// The directory part of Path: everything up to and including its last '/'; empty if it has none.
std::string ExtractFilePath(const std::string& Path);
