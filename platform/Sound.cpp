#include "platform/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/SoundNames.h"
#include "platform/ToneWave.h"

namespace {

// The one channel that plays: a sound started on it cuts off the one before.
constexpr int SoundChannel = 0;
// About 10 ms of audio per buffer, so that a sound starts with the press.
constexpr int PreferredFrequency = 48000;
constexpr int BufferFrames = 512;
// A larger file is no button sound; decoding it would cost seconds and hundreds of megabytes.
constexpr off_t MaxFileBytes = off_t{64} << 20;
constexpr std::size_t ReadPieceBytes = std::size_t{1} << 20;
constexpr std::size_t MaxCachedSounds = 8;
constexpr std::size_t MaxCachedBytes = std::size_t{32} << 20;
// Without an audio device, trying again on every press would only cost; a device plugged in
// later is still found.
constexpr auto ReopenDelay = std::chrono::seconds(5);
// Played where no sound of the name can be, and the theme has no default sound either.
constexpr double ToneFrequency = 880;
constexpr int ToneMilliseconds = 150;

// What tells a file apart from the one read earlier under the same path.
struct TFileKey {
    std::string Path;
    dev_t Device;
    ino_t Inode;
    off_t Size;
    std::int64_t ModifiedNs;
    bool operator==(const TFileKey&) const = default;
};

class TFileHandle {
public:
    // Non-blocking, so that opening a FIFO or a device node cannot stall the worker.
    explicit TFileHandle(const std::string& Path)
        : FFd(open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~TFileHandle() {
        if (FFd >= 0) {
            close(FFd);
        }
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    int Fd() const { return FFd; }

private:
    int FFd;
};

// Where the decoder reads a file from. Reading and seeking fail once the request is no longer
// the newest, so that a long decode gives way at once to a newer press or to the end of the
// program. Both must fail, with errno set: a decoder that finds only the reads failing takes
// them for the end of the file, seeks back to look for it and never stops.
struct TFileSource {
    int Fd;
    const std::atomic<unsigned>* Generation;
    unsigned Ticket;

    bool Abandoned() const {
        if (Generation->load() == Ticket) {
            return false;
        }
        SDL_SetError("the sound is no longer wanted");
        errno = ECANCELED;
        return true;
    }
};

TFileSource& SourceOf(SDL_RWops* Ops) {
    return *static_cast<TFileSource*>(Ops->hidden.unknown.data1);
}

Sint64 SourceSize(SDL_RWops* Ops) {
    struct stat Info {};
    return fstat(SourceOf(Ops).Fd, &Info) == 0 ? Info.st_size : -1;
}

Sint64 SourceSeek(SDL_RWops* Ops, Sint64 Offset, int Whence) {
    const TFileSource& Source = SourceOf(Ops);
    if (Source.Abandoned()) {
        return -1;
    }
    const int From = Whence == RW_SEEK_SET ? SEEK_SET : Whence == RW_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return lseek(Source.Fd, Offset, From);
}

size_t SourceRead(SDL_RWops* Ops, void* Buffer, size_t Size, size_t Count) {
    const TFileSource& Source = SourceOf(Ops);
    if (Source.Abandoned() || Size == 0 || Count > SIZE_MAX / Size) {
        return 0;
    }
    const size_t Total = Size * Count;
    size_t Done = 0;
    // In pieces, so that a decoder reading a whole file at once gives way within one of them.
    while (Done < Total && (Done == 0 || !Source.Abandoned())) {
        const ssize_t Read = read(Source.Fd, static_cast<char*>(Buffer) + Done,
                                  std::min(Total - Done, ReadPieceBytes));
        if (Read > 0) {
            Done += static_cast<size_t>(Read);
        } else if (Read == 0 || errno != EINTR) {
            break;
        }
    }
    return Done / Size;
}

size_t SourceWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("sound files are only read");
    return 0;
}

// The file descriptor stays with its TFileHandle.
int SourceClose(SDL_RWops* Ops) {
    SDL_FreeRW(Ops);
    return 0;
}

SDL_RWops* OpenSource(TFileSource& Source) {
    SDL_RWops* Ops = SDL_AllocRW();
    if (Ops != nullptr) {
        Ops->size = SourceSize;
        Ops->seek = SourceSeek;
        Ops->read = SourceRead;
        Ops->write = SourceWrite;
        Ops->close = SourceClose;
        Ops->type = SDL_RWOPS_UNKNOWN;
        Ops->hidden.unknown.data1 = &Source;
    }
    return Ops;
}

Mix_Chunk* PlayingChunk() {
    return Mix_Playing(SoundChannel) != 0 ? Mix_GetChunk(SoundChannel) : nullptr;
}

// Decoded sounds, so that a repeated press starts within one audio buffer. The least recently
// used go first, never the one playing.
class TSoundCache {
public:
    TSoundCache() = default;
    TSoundCache(const TSoundCache&) = delete;
    TSoundCache& operator=(const TSoundCache&) = delete;
    ~TSoundCache() { Clear(); }

    Mix_Chunk* Find(const TFileKey& Key) {
        const auto Hit = std::find_if(FEntries.begin(), FEntries.end(),
                                      [&](const TEntry& Entry) { return Entry.Key == Key; });
        if (Hit == FEntries.end()) {
            return nullptr;
        }
        std::rotate(Hit, Hit + 1, FEntries.end());
        return FEntries.back().Chunk;
    }

    void Add(TFileKey Key, Mix_Chunk* Chunk) {
        FEntries.push_back({std::move(Key), Chunk});
        FBytes += Chunk->alen;
        const Mix_Chunk* Playing = PlayingChunk();
        // An older version of the same file will not be asked for again.
        const std::string& Path = FEntries.back().Key.Path;
        for (std::size_t I = FEntries.size() - 1; I-- > 0;) {
            if (FEntries[I].Key.Path == Path && FEntries[I].Chunk != Playing) {
                Remove(I);
            }
        }
        std::size_t Oldest = 0;
        while ((FEntries.size() > MaxCachedSounds || FBytes > MaxCachedBytes) &&
               Oldest + 1 < FEntries.size()) {
            if (FEntries[Oldest].Chunk == Playing) {
                ++Oldest;
            } else {
                Remove(Oldest);
            }
        }
    }

    void Clear() {
        while (!FEntries.empty()) {
            Remove(FEntries.size() - 1);
        }
    }

private:
    struct TEntry {
        TFileKey Key;
        Mix_Chunk* Chunk;
    };

    void Remove(std::size_t Index) {
        FBytes -= FEntries[Index].Chunk->alen;
        Mix_FreeChunk(FEntries[Index].Chunk);
        FEntries.erase(FEntries.begin() + static_cast<std::ptrdiff_t>(Index));
    }

    std::vector<TEntry> FEntries; // the most recently used last
    std::size_t FBytes = 0;
};

// Plays sounds on a worker thread of its own, so that no press waits for a file, a decoder or
// the audio device. It holds only the newest request: a press replaces one not yet started.
class TSoundService {
public:
    TSoundService() : FDataDirs(SoundDataDirs()), FWorker([this] { Work(); }) {}
    TSoundService(const TSoundService&) = delete;
    TSoundService& operator=(const TSoundService&) = delete;

    ~TSoundService() {
        {
            const std::lock_guard Lock(FLock);
            FStopping = true;
            ++FGeneration;
        }
        FWake.notify_one();
        FWorker.join();
    }

    void Request(const char* Name) {
        {
            const std::lock_guard Lock(FLock);
            FPending = Name;
            ++FGeneration;
        }
        FWake.notify_one();
    }

private:
    void Work() {
        for (;;) {
            std::string Name;
            unsigned Ticket = 0;
            {
                std::unique_lock Lock(FLock);
                FWake.wait(Lock, [this] { return FStopping || FPending.has_value(); });
                if (FStopping) {
                    break;
                }
                Name = std::move(*FPending);
                FPending.reset();
                Ticket = FGeneration.load();
            }
            Play(Name, Ticket);
        }
        CloseAudio();
        // SDL keeps per-thread data (its error text) for threads it did not start until told.
        SDL_TLSCleanup();
    }

    void Play(const std::string& Name, unsigned Ticket) {
        if (!OpenAudio()) {
            return;
        }
        const std::string Path = ResolveSoundName(Name, FDataDirs);
        Mix_Chunk* Chunk = Path.empty() ? nullptr : Load(Path, Ticket);
        if (Chunk == nullptr && !Abandoned(Ticket)) {
            Chunk = DefaultSound(Ticket);
        }
        if (Chunk != nullptr && !Abandoned(Ticket)) {
            Mix_PlayChannel(SoundChannel, Chunk, 0);
        }
    }

    bool Abandoned(unsigned Ticket) const { return FGeneration.load() != Ticket; }

    bool OpenAudio() {
        if (FAudioOpen) {
            return true;
        }
        const auto Now = std::chrono::steady_clock::now();
        if (FLastOpenAttempt && Now - *FLastOpenAttempt < ReopenDelay) {
            return false;
        }
        FLastOpenAttempt = Now;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        // A decoder that fails to load leaves its format to the default sound.
        Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3);
        if (Mix_OpenAudioDevice(PreferredFrequency, AUDIO_S16SYS, 2, BufferFrames, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE) !=
            0) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(1);
        FAudioOpen = true;
        return true;
    }

    void CloseAudio() {
        if (!FAudioOpen) {
            return;
        }
        Mix_HaltChannel(-1);
        FCache.Clear();
        Mix_FreeChunk(FTone);
        FTone = nullptr;
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        FAudioOpen = false;
    }

    // The decoded sound of a regular file, or null where it cannot be had.
    Mix_Chunk* Load(const std::string& Path, unsigned Ticket) {
        const TFileHandle File(Path);
        struct stat Info {};
        if (File.Fd() < 0 || fstat(File.Fd(), &Info) != 0 || !S_ISREG(Info.st_mode) ||
            Info.st_size == 0 || Info.st_size > MaxFileBytes) {
            return nullptr;
        }
        TFileKey Key{Path, Info.st_dev, Info.st_ino, Info.st_size,
                     std::int64_t{Info.st_mtim.tv_sec} * 1'000'000'000 + Info.st_mtim.tv_nsec};
        if (Mix_Chunk* Cached = FCache.Find(Key)) {
            return Cached;
        }
        TFileSource Source{File.Fd(), &FGeneration, Ticket};
        SDL_RWops* Ops = OpenSource(Source);
        if (Ops == nullptr) {
            return nullptr;
        }
        // Closed here rather than by the loader, which leaves it open on some of its failures.
        Mix_Chunk* Chunk = Mix_LoadWAV_RW(Ops, 0);
        SDL_RWclose(Ops);
        // A decode cut short may still have given the part it read.
        if (Chunk != nullptr && Abandoned(Ticket)) {
            Mix_FreeChunk(Chunk);
            return nullptr;
        }
        if (Chunk != nullptr) {
            FCache.Add(std::move(Key), Chunk);
        }
        return Chunk;
    }

    // The theme's default sound, else a tone of our own, so that no press goes unheard.
    Mix_Chunk* DefaultSound(unsigned Ticket) {
        const std::string Path = DefaultSoundFile(FDataDirs);
        if (Mix_Chunk* Bell = Path.empty() ? nullptr : Load(Path, Ticket)) {
            return Bell;
        }
        if (FTone == nullptr) {
            const std::vector<std::uint8_t> Wave = ToneWave(ToneFrequency, ToneMilliseconds);
            FTone =
                Mix_LoadWAV_RW(SDL_RWFromConstMem(Wave.data(), static_cast<int>(Wave.size())), 1);
        }
        return FTone;
    }

    const std::vector<std::string> FDataDirs;

    std::mutex FLock;
    std::condition_variable FWake;
    std::optional<std::string> FPending;
    bool FStopping = false;
    // Counts requests and the stop; a load whose number is no longer current gives way.
    std::atomic<unsigned> FGeneration{0};

    // The worker's alone.
    bool FAudioOpen = false;
    std::optional<std::chrono::steady_clock::time_point> FLastOpenAttempt;
    TSoundCache FCache;
    Mix_Chunk* FTone = nullptr;

    // Last, so that it starts once everything it uses exists.
    std::thread FWorker;
};

// Created by the first request, so destroyed at exit before the application, whose destruction
// ends SDL: the worker stops and the audio device closes while SDL still runs.
TSoundService& SoundService() {
    static TSoundService Service;
    return Service;
}

} // namespace

bool sndPlaySoundA(const char* SoundName, unsigned) {
    if (SoundName == nullptr) {
        return false;
    }
    // Without a worker thread or the memory for the name, the press is silent, as for any
    // sound that cannot play.
    try {
        SoundService().Request(SoundName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
