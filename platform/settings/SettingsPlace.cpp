/*
 * Tries each candidate path by opening it and checking what was opened, and returns the first that
 * passes as a path, so the reader has to open it again.
 */
#include "platform/settings/SettingsPlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/BaseDirectories.h"

namespace {

// The file is opened without waiting, so that a FIFO without a writer is only looked at.
bool IsReadableFile(const std::string& Path) {
    int File = -1;
    do {
        File = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (File < 0 && errno == EINTR);
    if (File < 0) {
        return false;
    }
    // A directory opens read-only without error too, so the type must be checked.
    struct stat Info {};
    const bool Regular = fstat(File, &Info) == 0 && S_ISREG(Info.st_mode);
    close(File);
    return Regular;
}

} // namespace

std::string FindSettingsFile(const std::string& ProgramFolder, std::string_view FileName) {
    // ProgramFolder must end in a slash, since the name is appended directly.
    if (!ProgramFolder.empty() && IsReadableFile(ProgramFolder + std::string(FileName))) {
        return ProgramFolder + std::string(FileName);
    }
    // Only the last extension goes: a.b.ini gives a.b; without a dot, rfind returns npos and the
    // whole name is kept.
    const std::string_view Folder = FileName.substr(0, FileName.rfind('.'));
    for (const std::string& Dir : BaseDirectories(TBaseDirectories::Config)) {
        std::string Path = Dir + '/' + std::string(Folder) + '/' + std::string(FileName);
        if (IsReadableFile(Path)) {
            return Path;
        }
    }
    return {};
}
