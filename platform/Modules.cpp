#include "platform/Modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

namespace {

std::string ExecutableDir() {
    std::array<char, 4096> Path{};
    const ssize_t Length = readlink("/proc/self/exe", Path.data(), Path.size());
    if (Length <= 0 || static_cast<std::size_t>(Length) >= Path.size()) {
        return {};
    }
    const std::string_view Exe(Path.data(), static_cast<std::size_t>(Length));
    return std::string(Exe.substr(0, Exe.rfind('/') + 1));
}

} // namespace

// Loaded the way Qt loads its platform plugins: by path, on first use, each with its own
// libraries kept to itself (RTLD_LOCAL), so that the program starts with Xlib alone.
void* FindModuleEntry(const char* ModuleName, const char* EntryName) {
    const std::string Path = ExecutableDir() + ModuleName;
    void* Module = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Module == nullptr) {
        return nullptr;
    }
    return dlsym(Module, EntryName);
}
