#include "platform/sound/device/FileDecoder.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

constexpr std::size_t ReadPieceBytes = std::size_t{1} << 20;
constexpr sf_count_t BlockFrames = 4096;
// A longer sound is no button sound: ten minutes at 48 kHz, 110 MiB decoded, is already far
// beyond one.
constexpr std::size_t MaxFrames = std::size_t{10} * 60 * 48000;
constexpr int MaxRate = 384000;

struct TFileSource {
    int Fd;
    const std::function<bool()>* Abandoned;

    // Reads and seeks both fail once the sound is no longer wanted: a decoder that finds only
    // the reads failing may take them for the end of the file and seek back to look for it.
    bool GivingUp() const {
        if (!(*Abandoned)()) {
            return false;
        }
        errno = ECANCELED;
        return true;
    }
};

TFileSource& SourceOf(void* Data) {
    return *static_cast<TFileSource*>(Data);
}

sf_count_t SourceLength(void* Data) {
    struct stat Info {};
    return fstat(SourceOf(Data).Fd, &Info) == 0 ? Info.st_size : -1;
}

sf_count_t SourceSeek(sf_count_t Offset, int Whence, void* Data) {
    const TFileSource& Source = SourceOf(Data);
    return Source.GivingUp() ? -1 : lseek(Source.Fd, Offset, Whence);
}

sf_count_t SourceTell(void* Data) {
    return lseek(SourceOf(Data).Fd, 0, SEEK_CUR);
}

sf_count_t SourceRead(void* Buffer, sf_count_t Count, void* Data) {
    const TFileSource& Source = SourceOf(Data);
    if (Count <= 0 || Source.GivingUp()) {
        return 0;
    }
    const auto Total = static_cast<std::size_t>(Count);
    std::size_t Done = 0;
    // The read goes in pieces, so that a decoder that asks for the whole file at once still gives
    // way within one of them.
    while (Done < Total && (Done == 0 || !Source.GivingUp())) {
        const ssize_t Read = read(Source.Fd, static_cast<char*>(Buffer) + Done,
                                  std::min(Total - Done, ReadPieceBytes));
        if (Read > 0) {
            Done += static_cast<std::size_t>(Read);
        } else if (Read == 0 || errno != EINTR) {
            break;
        }
    }
    return static_cast<sf_count_t>(Done);
}

sf_count_t SourceWrite(const void*, sf_count_t, void*) {
    return 0;
}

struct TCloseSoundFile {
    void operator()(SNDFILE* File) const { sf_close(File); }
};

} // namespace

std::optional<TSamples> DecodeFile(int Fd, const std::function<bool()>& Abandoned) {
    TFileSource Source{Fd, &Abandoned};
    SF_VIRTUAL_IO Io{SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};
    SF_INFO Info{};
    const std::unique_ptr<SNDFILE, TCloseSoundFile> File(
        sf_open_virtual(&Io, SFM_READ, &Info, &Source));
    if (File == nullptr || Info.channels <= 0 || Info.samplerate <= 0 ||
        Info.samplerate > MaxRate) {
        return std::nullopt;
    }
    // Floating-point files are scaled to the full 16-bit range, not clipped at +-1.
    sf_command(File.get(), SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    const auto Channels = static_cast<std::size_t>(Info.channels);
    std::vector<short> Block(static_cast<std::size_t>(BlockFrames) * Channels);
    TSamples Sound;
    Sound.Rate = static_cast<unsigned>(Info.samplerate);
    while (Sound.Frames() < MaxFrames && !Abandoned()) {
        const sf_count_t Read = sf_readf_short(File.get(), Block.data(), BlockFrames);
        if (Read <= 0) {
            break;
        }
        // Mono plays on both sides; of more channels the front pair plays.
        for (std::size_t Frame = 0; Frame < static_cast<std::size_t>(Read); ++Frame) {
            const short* Samples = &Block[Frame * Channels];
            Sound.Interleaved.push_back(Samples[0]);
            Sound.Interleaved.push_back(Samples[Channels > 1 ? 1 : 0]);
        }
    }
    if (Sound.Interleaved.empty() || Abandoned()) {
        return std::nullopt;
    }
    return Sound;
}
