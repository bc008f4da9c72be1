// Preloaded into the program, this makes the memory for a window's buffers fail as a memfd limit
// or a full memory makes it fail: memfd_create for "pimzel-buffer" fails with EMFILE while the
// program has as many of them mapped as PIMZEL_BUFFERS_ALLOWED says. Other memory is left alone.
#include <dlfcn.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The buffers mapped now, as the kernel lists them.
int MappedBuffers() {
    std::FILE* Maps = std::fopen("/proc/self/maps", "r");
    if (Maps == nullptr) {
        return 0;
    }
    int Count = 0;
    char Line[512];
    while (std::fgets(Line, sizeof Line, Maps) != nullptr) {
        Count += std::strstr(Line, "/memfd:pimzel-buffer") != nullptr;
    }
    std::fclose(Maps);
    return Count;
}

} // namespace

extern "C" int memfd_create(const char* Name, unsigned int Flags) {
    using TMemfdCreate = int (*)(const char*, unsigned int);
    static const auto Real = reinterpret_cast<TMemfdCreate>(dlsym(RTLD_NEXT, "memfd_create"));
    const char* Allowed = std::getenv("PIMZEL_BUFFERS_ALLOWED");
    if (std::strcmp(Name, "pimzel-buffer") == 0 && Allowed != nullptr &&
        MappedBuffers() >= std::atoi(Allowed)) {
        errno = EMFILE;
        return -1;
    }
    return Real(Name, Flags);
}
