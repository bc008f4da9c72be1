#include "platform/Modules.h"

#include <dlfcn.h>

#include <string>

#include "platform/FileNames.h"

// Loaded the way Qt loads its platform plugins: by path, on first use, each with its own
// libraries kept to itself (RTLD_LOCAL), so that the program starts with Xlib alone.
void* FindModuleEntry(const char* ModuleName, const char* EntryName) {
    const std::string Path = ExtractFilePath(ExecutablePath()) + ModuleName;
    void* Module = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Module == nullptr) {
        return nullptr;
    }
    return dlsym(Module, EntryName);
}
