/*
 * Builds a complete WAV file in memory: a 44-byte header, then the samples of a faded sine. The
 * sizes in the header are worked out from the duration before any sample is written.
 */
#include "platform/ToneWave.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <numbers>
#include <string_view>

namespace {

constexpr std::uint32_t SampleRate = 48000;
constexpr std::uint16_t BytesPerSample = 2;
// Half of the 16-bit range, so that rounded samples always fit.
constexpr double Amplitude = 0.5 * 32767;
constexpr double FadeSeconds = 0.010;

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
    // A negative duration counts as zero and gives a header without samples. 150 ms gives 150 * 48
    // = 7200 samples, or 14400 bytes.
    const auto Samples =
        static_cast<std::uint32_t>(std::max(Milliseconds, 0)) * (SampleRate / 1000);
    const std::uint32_t DataBytes = Samples * BytesPerSample;
    std::vector<std::uint8_t> Bytes;
    Bytes.reserve(44 + DataBytes);
    Append(Bytes, "RIFF");
    // The RIFF size leaves out its own 8 bytes of tag and length: 44 - 8 = 36.
    Append(Bytes, std::uint32_t{36 + DataBytes});
    Append(Bytes, "WAVEfmt ");
    Append(Bytes, std::uint32_t{16});
    Append(Bytes, std::uint16_t{1}); // PCM
    Append(Bytes, std::uint16_t{1}); // mono
    Append(Bytes, SampleRate);
    Append(Bytes, std::uint32_t{SampleRate * BytesPerSample});
    Append(Bytes, BytesPerSample);
    Append(Bytes, std::uint16_t{8 * BytesPerSample});
    Append(Bytes, "data");
    Append(Bytes, DataBytes);
    const double Duration = static_cast<double>(Samples) / SampleRate;
    for (std::uint32_t I = 0; I < Samples; ++I) {
        const double Time = static_cast<double>(I) / SampleRate;
        // The factor is 0.5 at 5 ms from either end. A tone shorter than 20 ms never reaches full
        // amplitude.
        const double Fade = std::min({1.0, Time / FadeSeconds, (Duration - Time) / FadeSeconds});
        const double Value = Amplitude * Fade * std::sin(2 * std::numbers::pi * Frequency * Time);
        // Going through the signed type keeps the two's complement bits: -1 is stored as FF FF.
        Append(Bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(Value))));
    }
    return Bytes;
}
