/*
 * Makes pixel buffers that the window or cursor code draws into and the compositor reads from the
 * same memory. Make checks the size, creates and maps a memory file, and wraps it in a wl_buffer;
 * each failure frees what was acquired so far and leaves a reason. From then on the object owns
 * the handle and the mapping, and its busy flag is set by Committed and cleared by the release
 * event.
 */
#include "platform/backends/wayland/ShmBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

const wl_buffer_listener TWlShmBuffer::Listener = {
    .release = [](void* Data, wl_buffer*) { static_cast<TWlShmBuffer*>(Data)->FBusy = false; },
};

std::unique_ptr<TWlShmBuffer> TWlShmBuffer::Make(wl_shm* Shm, int Width, int Height,
                                                 std::string& Reason, TUse Use) {
    const bool Window = Use == TUse::Window;
    // A pool's size is a 32-bit count of bytes, so a size beyond it cannot be shared at all; a
    // compositor that asks for one is refused here rather than by running out of memory.
    if (Width <= 0 || Height <= 0 ||
        static_cast<std::size_t>(Width) * 4 * static_cast<std::size_t>(Height) >
            static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        // The product is computed in std::size_t: 23170x23170 takes 2147395600 bytes and passes,
        // while 23171x23171 is refused.
        Reason = "the Wayland compositor asked for a window of " + std::to_string(Width) + "x" +
                 std::to_string(Height) + " pixels, more than a buffer can hold";
        return nullptr;
    }
    // Wayland wants the stride in bytes, the TPixelSurface below in pixels: 7680 and 1920 for a
    // 1920 pixel wide buffer.
    const int Stride = Width * 4;
    const std::size_t Bytes = static_cast<std::size_t>(Stride) * static_cast<std::size_t>(Height);
    const int Fd =
        memfd_create(Window ? "pimzel-buffer" : "pimzel-cursor", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (Fd < 0 || ftruncate(Fd, static_cast<off_t>(Bytes)) != 0) {
        // The error text is taken before close, which may change errno.
        Reason = std::string("cannot share a window buffer with the compositor: ") +
                 std::strerror(errno);
        if (Fd >= 0) {
            close(Fd);
        }
        return nullptr;
    }
    void* Pixels = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, 0);
    if (Pixels == MAP_FAILED) {
        Reason = std::string("cannot map a window buffer: ") + std::strerror(errno);
        close(Fd);
        return nullptr;
    }
    wl_shm_pool* Pool = wl_shm_create_pool(Shm, Fd, static_cast<std::int32_t>(Bytes));
    wl_buffer* Handle = wl_shm_pool_create_buffer(
        Pool, 0, Width, Height, Stride, Window ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(Pool);
    // The mapping outlives the descriptor, and the wl_buffer keeps the pool's memory alive on the
    // compositor's side.
    close(Fd);
    // Both formats are little-endian: blue in the lowest byte.
    const TPixelSurface Surface{static_cast<std::uint32_t*>(Pixels), Width, Height, Width,
                                TPixelFormat{16, 8, 0}};
    try {
        // Until the constructor finishes, nothing owns the handle or the mapping, so the catch
        // releases both by hand.
        return std::unique_ptr<TWlShmBuffer>(new TWlShmBuffer(Handle, Surface, Bytes));
    } catch (const std::bad_alloc&) {
        wl_buffer_destroy(Handle);
        munmap(Pixels, Bytes);
        Reason = "out of memory";
        return nullptr;
    }
}

TWlShmBuffer::TWlShmBuffer(wl_buffer* Handle, const TPixelSurface& Surface, std::size_t Bytes)
    : FHandle(Handle), FSurface(Surface), FBytes(Bytes) {
    // The release handler gets this pointer, so the object must stay at one address for as long as
    // the handle exists.
    wl_buffer_add_listener(FHandle, &Listener, this);
}

TWlShmBuffer::~TWlShmBuffer() {
    wl_buffer_destroy(FHandle);
    munmap(FSurface.Pixels, FBytes);
}
