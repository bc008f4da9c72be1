/*
 * Builds a WAV file in memory: a 44-byte header, then the samples of SineTone, appended field by
 * field in file order. The integer type passed to Append sets the width of the field.
 */
#include "platform/sound/ToneWave.h"

#include <algorithm>
#include <concepts>
#include <string_view>

#include "platform/sound/BuiltInSounds.h"

namespace {

constexpr std::uint16_t BytesPerSample = 2;

void Append(std::vector<std::uint8_t>& Bytes, std::string_view Text) {
    Bytes.insert(Bytes.end(), Text.begin(), Text.end());
}

// WAV fields are little-endian whatever the machine.
template <std::unsigned_integral Unsigned>
void Append(std::vector<std::uint8_t>& Bytes, Unsigned Value) {
    for (std::size_t Byte = 0; Byte < sizeof(Value); ++Byte) {
        Bytes.push_back(static_cast<std::uint8_t>(Value >> (8 * Byte)));
    }
}

} // namespace

std::vector<std::uint8_t> ToneWave(double Frequency, int Milliseconds) {
    // A negative length counts as zero and gives a header with no samples; 250 becomes 0.25
    // seconds.
    const TSamples Tone = SineTone(Frequency, std::max(Milliseconds, 0) / 1000.0);
    const auto DataBytes = static_cast<std::uint32_t>(Tone.Bytes());
    constexpr std::uint16_t Channels = TSamples::Channels;
    std::vector<std::uint8_t> Bytes;
    Bytes.reserve(44 + DataBytes);
    Append(Bytes, "RIFF");
    // The RIFF size leaves out its own eight bytes, the tag and this field: 44 - 8 = 36.
    Append(Bytes, std::uint32_t{36 + DataBytes});
    Append(Bytes, "WAVEfmt ");
    Append(Bytes, std::uint32_t{16});
    Append(Bytes, std::uint16_t{1}); // PCM
    Append(Bytes, Channels);
    Append(Bytes, Tone.Rate);
    // Bytes per second: 48000 * 2 * 2 = 192000.
    Append(Bytes, std::uint32_t{Tone.Rate * Channels * BytesPerSample});
    Append(Bytes, std::uint16_t{Channels * BytesPerSample});
    Append(Bytes, std::uint16_t{8 * BytesPerSample});
    Append(Bytes, "data");
    Append(Bytes, DataBytes);
    for (const std::int16_t Sample : Tone.Interleaved) {
        // Append takes unsigned types only; the cast keeps the bits, so -2 is stored as FE FF.
        Append(Bytes, static_cast<std::uint16_t>(Sample));
    }
    return Bytes;
}
