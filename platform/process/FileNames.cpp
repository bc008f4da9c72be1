/*
 * Finds the running program's file through Linux's /proc and cuts paths down to their directory.
 */
#include "platform/process/FileNames.h"

#include <unistd.h>

#include <array>

std::string ExecutablePath() {
    std::array<char, 4096> Path{};
    const ssize_t Length = readlink("/proc/self/exe", Path.data(), Path.size());
    // readlink cuts a long path short without an error, so a completely filled buffer counts as
    // failure.
    if (Length <= 0 || static_cast<std::size_t>(Length) >= Path.size()) {
        return {};
    }
    return {Path.data(), static_cast<std::size_t>(Length)};
}

std::string ExtractFilePath(const std::string& Path) {
    // Without a '/', rfind gives npos and adding 1 wraps to 0, leaving an empty result; "/a/b"
    // gives "/a/".
    return Path.substr(0, Path.rfind('/') + 1);
}
