#include "platform/process/Modules.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/process/FileNames.h"

namespace {

// Whether Path is a file of Type that only the system or the user running the program can have
// put there or changed: owned by root or by that user, and writable by neither group nor others.
bool IsTrusted(const std::string& Path, mode_t Type) {
    struct stat Info {};
    return stat(Path.c_str(), &Info) == 0 && (Info.st_mode & S_IFMT) == Type &&
           (Info.st_uid == 0 || Info.st_uid == geteuid()) &&
           (Info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The file Path names, every link resolved; empty where there is none.
std::string RealPath(const std::string& Path) {
    char* Resolved = realpath(Path.c_str(), nullptr);
    if (Resolved == nullptr) {
        return {};
    }
    std::string Real = Resolved;
    free(Resolved);
    return Real;
}

} // namespace

// Loaded the way Qt loads its platform plugins: by path, on first use, each with its own
// libraries kept to itself (RTLD_LOCAL), so that the program starts with the C++ runtime alone.
// The path is always absolute: given a bare name, the loader would search its library path, the
// working folder included where LD_LIBRARY_PATH holds an empty entry. What is loaded is the file
// a link beside the program points at, so that file and its own folder are what must be trusted:
// a link to a library in a folder anyone can write to is as good as that library.
void* FindModuleEntry(const char* FileName, const char* Symbol, const char* What) {
    const std::string Folder = ExtractFilePath(ExecutablePath());
    const auto Refuse = [What](const std::string& Why) {
        return EPlatformError(std::string("cannot load ") + What + ": " + Why);
    };
    if (Folder.empty()) {
        throw Refuse(std::string("the program's folder cannot be told, so ") + FileName +
                     " beside it cannot be found");
    }
    const std::string Path = Folder + FileName;
    const std::string Real = RealPath(Path);
    // The folder beside the program holds the link, which whoever can write there could change.
    if (Real.empty() || !IsTrusted(Folder, S_IFDIR) || !IsTrusted(ExtractFilePath(Real), S_IFDIR) ||
        !IsTrusted(Real, S_IFREG)) {
        throw Refuse(Path + " is missing, or it or its folder could have been changed by another "
                            "user");
    }
    // The loader's reason names the file.
    void* Module = dlopen(Real.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Module == nullptr) {
        const char* Reason = dlerror();
        throw Refuse(Reason != nullptr ? Reason : Path + " cannot be loaded");
    }
    void* Entry = dlsym(Module, Symbol);
    if (Entry == nullptr) {
        throw Refuse(Path + " is from another build of the program");
    }
    return Entry;
}
