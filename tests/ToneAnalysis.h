#pragma once

// What the tests hear the program play: the tones of a recording, told apart window by window
// (Goertzel's algorithm) among the tones a test expects. Recordings are 16-bit stereo at 48 kHz,
// the rate the sound module plays at; the left channel is listened to.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <span>
#include <vector>

constexpr int SampleRate = 48000;
constexpr int BytesPerFrame = 4; // 16-bit stereo
// Tones are told apart window by window, 20 ms each.
constexpr std::size_t WindowFrames = SampleRate / 50;
constexpr double WindowSeconds = static_cast<double>(WindowFrames) / SampleRate;
constexpr double SilentPower = 1e5;

// The pitches of the built-in sounds played for the well-known media names.
constexpr int ChimeNotes[] = {1319, 1047, 1175, 784};
constexpr int FanfareNotes[] = {392, 523};
constexpr int BellNote = 1568;

struct TTone {
    int Frequency;
    double Seconds;
};

// The left channel of the raw recording in File, from byte From on.
inline std::vector<std::int16_t> LeftChannel(const std::filesystem::path& File,
                                             std::uintmax_t From = 0) {
    std::ifstream Recording(File, std::ios::binary);
    Recording.seekg(static_cast<std::streamoff>(From));
    std::vector<std::int16_t> Left;
    std::int16_t Frame[2];
    while (Recording.read(reinterpret_cast<char*>(Frame), sizeof(Frame))) {
        Left.push_back(Frame[0]);
    }
    return Left;
}

inline double Power(std::span<const std::int16_t> Samples, double Frequency) {
    const double Coefficient = 2 * std::cos(2 * std::numbers::pi * Frequency / SampleRate);
    double Previous = 0;
    double BeforePrevious = 0;
    for (const std::int16_t Sample : Samples) {
        const double Current = Sample + Coefficient * Previous - BeforePrevious;
        BeforePrevious = Previous;
        Previous = Current;
    }
    return Previous * Previous + BeforePrevious * BeforePrevious -
           Coefficient * Previous * BeforePrevious;
}

// The strongest of Tones in a window's Samples, or 0 for silence.
inline int ToneOf(std::span<const std::int16_t> Samples, std::span<const int> Tones) {
    double Energy = 0;
    for (const std::int16_t Sample : Samples) {
        Energy += static_cast<double>(Sample) * Sample;
    }
    if (Energy / static_cast<double>(Samples.size()) < SilentPower) {
        return 0;
    }
    int Strongest = 0;
    double StrongestPower = 0;
    for (const int Tone : Tones) {
        if (const double TonePower = Power(Samples, Tone); TonePower > StrongestPower) {
            Strongest = Tone;
            StrongestPower = TonePower;
        }
    }
    return Strongest;
}

// The tones heard, each the strongest of Tones, in order, with their lengths; single windows
// where one tone gives way to the next are left out.
inline std::vector<TTone> TonesIn(std::span<const std::int16_t> Samples,
                                  std::span<const int> Tones) {
    std::vector<TTone> Heard;
    int Current = 0;
    std::size_t Windows = 0;
    const auto Close = [&] {
        if (Current != 0 && Windows > 1) {
            Heard.push_back({Current, static_cast<double>(Windows) * WindowSeconds});
        }
    };
    for (std::size_t Start = 0; Start + WindowFrames <= Samples.size(); Start += WindowFrames) {
        const int Tone = ToneOf(Samples.subspan(Start, WindowFrames), Tones);
        if (Tone != Current) {
            Close();
            Current = Tone;
            Windows = 0;
        }
        ++Windows;
    }
    Close();
    return Heard;
}

inline std::vector<int> FrequenciesIn(std::span<const std::int16_t> Samples,
                                      std::span<const int> Tones) {
    std::vector<int> Frequencies;
    for (const TTone& Tone : TonesIn(Samples, Tones)) {
        Frequencies.push_back(Tone.Frequency);
    }
    return Frequencies;
}
