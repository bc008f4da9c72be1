/*
 * Allocates an anonymous memory file, maps it for drawing and offers the same file to the
 * compositor as a wl_buffer, so pixels written through the surface need no sending. The listener
 * gets this object as its data and clears the flag that Committed() sets.
 */
#include "platform/wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/PlatformError.h"

const wl_buffer_listener TWlShmBuffer::Listener = {
    .release = [](void* Data, wl_buffer*) { static_cast<TWlShmBuffer*>(Data)->FBusy = false; },
};

TWlShmBuffer::TWlShmBuffer(wl_shm* Shm, int Width, int Height) {
    // This stride is in bytes, while the one in FSurface counts pixels: at 1920x1080 it is 7680
    // here and 1920 there.
    const int Stride = Width * 4;
    FBytes = static_cast<std::size_t>(Stride) * static_cast<std::size_t>(Height);
    const int Fd = memfd_create("pimzel-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (Fd < 0 || ftruncate(Fd, static_cast<off_t>(FBytes)) != 0) {
        const std::string Reason = std::strerror(errno);
        if (Fd >= 0) {
            close(Fd);
        }
        throw EPlatformError("cannot share a window buffer with the compositor: " + Reason);
    }
    void* Pixels = mmap(nullptr, FBytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
    if (Pixels == MAP_FAILED) {
        const std::string Reason = std::strerror(errno);
        close(Fd);
        throw EPlatformError("cannot map a window buffer: " + Reason);
    }
    wl_shm_pool* Pool = wl_shm_create_pool(Shm, Fd, static_cast<std::int32_t>(FBytes));
    FHandle = wl_shm_pool_create_buffer(Pool, 0, Width, Height, Stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, libwayland has duplicated Fd for sending, and the
    // mapping outlasts its descriptor.
    wl_shm_pool_destroy(Pool);
    close(Fd);
    wl_buffer_add_listener(FHandle, &Listener, this);
    // XRGB8888 is little-endian: blue in the lowest byte.
    FSurface = {static_cast<std::uint32_t*>(Pixels), Width, Height, Width, TPixelFormat{16, 8, 0}};
}

TWlShmBuffer::~TWlShmBuffer() {
    wl_buffer_destroy(FHandle);
    munmap(FSurface.Pixels, FBytes);
}
