#include "platform/FileNames.h"

std::string ExtractFilePath(const std::string& Path) {
    return Path.substr(0, Path.rfind('/') + 1);
}
