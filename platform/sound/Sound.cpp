#include "platform/sound/Sound.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/process/ModuleTable.h"
#include "platform/sound/BuiltInSounds.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundNames.h"

namespace {

using TClock = std::chrono::steady_clock;

// A larger file is no button sound; decoding it would cost seconds and hundreds of megabytes.
constexpr off_t MaxFileBytes = off_t{64} << 20;
constexpr std::size_t MaxCachedSounds = 8;
constexpr std::size_t MaxCachedBytes = std::size_t{32} << 20;
// How long after a sound's end the output is put to rest: the output's own delay (10 ms on a
// server, 20 ms on the card) and a margin. Soon, since a press that finds the stream corked is
// heard sooner than one on a stream still running dry: on PulseAudio at the floor client's time,
// against about a millisecond more.
constexpr auto RestDelay = std::chrono::milliseconds(100);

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
    // The file is opened non-blocking, so that a FIFO or a device node cannot stall the worker.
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

// Decoded sounds, so that a repeated press starts at once. The least recently used go first.
class TSoundCache {
public:
    const TSamples* Find(const TFileKey& Key) {
        const auto Hit = std::find_if(FEntries.begin(), FEntries.end(),
                                      [&](const TEntry& Entry) { return Entry.Key == Key; });
        if (Hit == FEntries.end()) {
            return nullptr;
        }
        std::rotate(Hit, Hit + 1, FEntries.end());
        return &FEntries.back().Sound;
    }

    const TSamples* Add(TFileKey Key, TSamples Sound) {
        // An older version of the same file will not be asked for again.
        std::erase_if(FEntries, [&](const TEntry& Entry) { return Entry.Key.Path == Key.Path; });
        FEntries.push_back({std::move(Key), std::move(Sound)});
        while (FEntries.size() > 1 &&
               (FEntries.size() > MaxCachedSounds || CachedBytes() > MaxCachedBytes)) {
            FEntries.erase(FEntries.begin());
        }
        return &FEntries.back().Sound;
    }

private:
    struct TEntry {
        TFileKey Key;
        TSamples Sound;
    };

    std::size_t CachedBytes() const {
        std::size_t Bytes = 0;
        for (const TEntry& Entry : FEntries) {
            Bytes += Entry.Sound.Bytes();
        }
        return Bytes;
    }

    std::vector<TEntry> FEntries; // the most recently used last
};

// Loads the sound libraries' module. The worker does so once it runs, after the first frame, so
// that the libraries cost the start nothing. Where it cannot be loaded (missing, unsafe, of another
// build) the presses are silent and painting goes on.
std::unique_ptr<TSoundDevice> LoadSoundDevice() {
    try {
        return OpenModule(SoundModule);
    } catch (const EPlatformError&) {
        return nullptr;
    }
}

// The sound service's threads (its worker, and those its libraries start: the PulseAudio loop's,
// alsa-lib's writer) allocate a little around each press. glibc would give each an arena of its
// own, whose slack and fragments stay resident beside the main arena's. Besides the event loop's
// they are the process's only threads, and they seldom allocate, so the main arena they share
// instead costs no contention to speak of. The limit is the process's, and glibc fixes it the
// first time a second thread allocates: it is set before the worker starts.
void ShareTheMainArena() {
    mallopt(M_ARENA_MAX, 1);
}

std::mutex PreparedLock;
std::vector<std::string> PreparedNames;

// Plays sounds on a worker thread of its own, so that no press waits for a file, a decoder or
// the audio output. It holds only the newest request: a press replaces one not yet started.
class TSoundService {
public:
    TSoundService() : FDataDirs(SoundDataDirs()) {
        ShareTheMainArena();
        FWorker = std::thread([this] { Work(); });
    }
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
        FDevice = LoadSoundDevice();
        Warm(FGeneration.load());
        std::unique_lock Lock(FLock);
        for (;;) {
            const auto Woken = [this] { return FStopping || FPending.has_value(); };
            if (FRestAt) {
                FWake.wait_until(Lock, *FRestAt, Woken);
            } else {
                FWake.wait(Lock, Woken);
            }
            if (FStopping) {
                break;
            }
            if (!FPending) {
                FRestAt.reset();
                FDevice->Rest();
                continue;
            }
            const std::string Name = std::move(*FPending);
            FPending.reset();
            const unsigned Ticket = FGeneration.load();
            Lock.unlock();
            Play(Name, Ticket);
            Lock.lock();
        }
        Lock.unlock();
        FDevice.reset();
    }

    // Looks the prepared names up, makes the output ready and decodes their sounds, unless a
    // press comes first.
    void Warm(unsigned Ticket) {
        std::vector<std::string> Names;
        {
            const std::lock_guard Lock(PreparedLock);
            Names = PreparedNames;
        }
        // The theme's folders are searched once for the names that presses play, not on every
        // press: with many data folders a search takes tens of milliseconds.
        for (const std::string& Name : Names) {
            FPrepared.emplace(Name, ResolveSoundName(Name, FDataDirs));
        }
        FDefaultFile = DefaultSoundFile(FDataDirs);
        if (!OpenOutput()) {
            return;
        }
        for (const std::string& Name : Names) {
            if (Abandoned(Ticket)) {
                break;
            }
            SoundFor(Name, Ticket);
        }
    }

    void Play(const std::string& Name, unsigned Ticket) {
        if (!OpenOutput()) {
            return;
        }
        const TSamples* Sound = SoundFor(Name, Ticket);
        if (Sound != nullptr && !Abandoned(Ticket)) {
            FDevice->Play(*Sound);
            FRestAt = TClock::now() +
                      std::chrono::duration_cast<TClock::duration>(
                          std::chrono::duration<double>(Sound->Seconds())) +
                      RestDelay;
        }
    }

    bool Abandoned(unsigned Ticket) const { return FGeneration.load() != Ticket; }

    // Asked on every press that finds no output, so that one that appears (a sound server
    // started or restarted) plays at once.
    bool OpenOutput() { return FDevice != nullptr && FDevice->Open(); }

    std::string PathOf(const std::string& Name) const {
        const auto Prepared = FPrepared.find(Name);
        return Prepared != FPrepared.end() ? Prepared->second : ResolveSoundName(Name, FDataDirs);
    }

    // The sound of a name: its file, else the built-in sound of a well-known name, else the
    // default sound. Null only where the request gave way to a newer one.
    const TSamples* SoundFor(const std::string& Name, unsigned Ticket) {
        const std::string Path = PathOf(Name);
        if (const TSamples* Sound = Path.empty() ? nullptr : Load(Path, Ticket)) {
            return Sound;
        }
        if (Abandoned(Ticket)) {
            return nullptr;
        }
        if (const std::optional<TBuiltInSound> Kind =
                Path.empty() ? BuiltInSoundFor(Name) : std::nullopt) {
            return &BuiltIn(*Kind);
        }
        return DefaultSound(Ticket);
    }

    // The decoded sound of a regular file, or null where it cannot be had.
    const TSamples* Load(const std::string& Path, unsigned Ticket) {
        const TFileHandle File(Path);
        struct stat Info {};
        if (File.Fd() < 0 || fstat(File.Fd(), &Info) != 0 || !S_ISREG(Info.st_mode) ||
            Info.st_size == 0 || Info.st_size > MaxFileBytes) {
            return nullptr;
        }
        TFileKey Key{Path, Info.st_dev, Info.st_ino, Info.st_size,
                     std::int64_t{Info.st_mtim.tv_sec} * 1'000'000'000 + Info.st_mtim.tv_nsec};
        if (const TSamples* Cached = FCache.Find(Key)) {
            return Cached;
        }
        std::optional<TSamples> Sound =
            FDevice->Decode(File.Fd(), [this, Ticket] { return Abandoned(Ticket); });
        return Sound ? FCache.Add(std::move(Key), std::move(*Sound)) : nullptr;
    }

    // The theme's default sound, else a tone of our own, so that no press goes unheard.
    const TSamples* DefaultSound(unsigned Ticket) {
        if (const TSamples* Bell = FDefaultFile.empty() ? nullptr : Load(FDefaultFile, Ticket)) {
            return Bell;
        }
        return &BuiltIn(TBuiltInSound::Tone);
    }

    const TSamples& BuiltIn(TBuiltInSound Kind) {
        auto Made = FBuiltIn.find(Kind);
        if (Made == FBuiltIn.end()) {
            Made = FBuiltIn.emplace(Kind, SynthesizeSound(Kind)).first;
        }
        return Made->second;
    }

    const std::vector<std::string> FDataDirs;

    std::mutex FLock;
    std::condition_variable FWake;
    std::optional<std::string> FPending;
    bool FStopping = false;
    // Counts requests and the stop; a load whose number is no longer current gives way.
    std::atomic<unsigned> FGeneration{0};

    // Only the worker touches these, so they need no lock.
    std::unique_ptr<TSoundDevice> FDevice;
    std::map<std::string, std::string> FPrepared; // the prepared names and their files
    std::string FDefaultFile;
    std::optional<TClock::time_point> FRestAt; // while a sound plays: when the output may rest
    TSoundCache FCache;
    std::map<TBuiltInSound, TSamples> FBuiltIn;

    // The worker starts in the constructor's body, once every member it uses is constructed.
    std::thread FWorker;
};

// The service is created at first use, and so destroyed at exit, which stops the worker and
// closes the output.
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

void PrepareSounds(std::vector<std::string> SoundNames) {
    const std::lock_guard Lock(PreparedLock);
    PreparedNames = std::move(SoundNames);
}

void StartSoundService() {
    try {
        SoundService();
    } catch (const std::exception&) {
        // Without a worker thread every press is silent; the program goes on.
    }
}
