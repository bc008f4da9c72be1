#include "platform/Modules.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/FileNames.h"

namespace {

// Whether Path is a file of Type that only the system or the user running the program can have
// put there or changed: owned by root or by that user, and writable by neither group nor others.
// A link is followed: only they can have made it, in a folder that passes this test.
bool IsTrusted(const std::string& Path, mode_t Type) {
    struct stat Info {};
    return stat(Path.c_str(), &Info) == 0 && (Info.st_mode & S_IFMT) == Type &&
           (Info.st_uid == 0 || Info.st_uid == geteuid()) &&
           (Info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

// Loaded the way Qt loads its platform plugins: by path, on first use, each with its own
// libraries kept to itself (RTLD_LOCAL), so that the program starts with Xlib alone. The path is
// always absolute: given a bare name, the loader would search its library path, the working
// folder included where LD_LIBRARY_PATH holds an empty entry.
void* FindModuleEntry(const char* ModuleName, const char* EntryName) {
    const std::string Folder = ExtractFilePath(ExecutablePath());
    const std::string Path = Folder + ModuleName;
    if (Folder.empty() || !IsTrusted(Folder, S_IFDIR) || !IsTrusted(Path, S_IFREG)) {
        return nullptr;
    }
    void* Module = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Module == nullptr) {
        return nullptr;
    }
    return dlsym(Module, EntryName);
}
