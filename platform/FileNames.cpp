/*
 * Splits paths at the last slash.
 */
#include "platform/FileNames.h"

std::string ExtractFilePath(const std::string& Path) {
    // Without a slash, npos + 1 wraps to 0.
    return Path.substr(0, Path.rfind('/') + 1);
}

std::string ExtractFileName(const std::string& Path) {
    return Path.substr(Path.rfind('/') + 1);
}
