#pragma once

#include <string>

// The directory part of Path: everything up to and including its last '/'; empty if it has none.
std::string ExtractFilePath(const std::string& Path);
