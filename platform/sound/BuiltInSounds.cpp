#include "platform/sound/BuiltInSounds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <span>

namespace {

constexpr unsigned SampleRate = 48000;
constexpr double Peak = 0.5 * 32767;
constexpr double EdgeFadeSeconds = 0.010;

// One overtone of a note: its pitch as a multiple of the note's, its strength, and how much
// faster than the note it dies away.
struct TPartial {
    double Ratio;
    double Level;
    double DecaySpeed;
};

// The overtones of a struck metal bar or bell: not whole multiples, so they ring rather than
// sing, the higher ones fading first.
constexpr TPartial BellPartials[] = {
    {1.0, 1.0, 1.0}, {2.0, 0.45, 1.6}, {2.76, 0.3, 2.2}, {5.4, 0.12, 3.5}, {8.93, 0.05, 5.0}};
constexpr TPartial ChimePartials[] = {{1.0, 1.0, 1.0}, {2.76, 0.25, 2.5}, {5.4, 0.08, 4.0}};
// Whole multiples falling off gently: a brass-like tone.
constexpr TPartial BrassPartials[] = {{1.0, 1.0, 1.0}, {2.0, 0.55, 1.0}, {3.0, 0.35, 1.2},
                                      {4.0, 0.2, 1.4}, {5.0, 0.1, 1.6},  {6.0, 0.05, 1.8}};
constexpr TPartial SoftPartials[] = {{1.0, 1.0, 1.0}, {2.0, 0.2, 1.5}, {3.0, 0.06, 2.0}};

struct TNote {
    double Start;     // seconds into the sound
    double Frequency; // Hz
    double Length;    // seconds until its release begins
    double Decay;     // seconds for the fundamental to fall to 1/e
    std::span<const TPartial> Timbre;
};

constexpr double AttackSeconds = 0.004;
constexpr double ReleaseSeconds = 0.040;

// A raised cosine from 0 to 1 as Fraction goes from 0 to 1: no corner for the ear to hear.
double SmoothStep(double Fraction) {
    const double Clamped = std::clamp(Fraction, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * Clamped);
}

void AddNote(std::vector<double>& Mix, const TNote& Note) {
    const auto First = static_cast<std::size_t>(Note.Start * SampleRate);
    const auto Count = static_cast<std::size_t>((Note.Length + ReleaseSeconds) * SampleRate);
    for (std::size_t I = 0; I < Count && First + I < Mix.size(); ++I) {
        const double Time = static_cast<double>(I) / SampleRate;
        const double Envelope = SmoothStep(Time / AttackSeconds) *
                                (1 - SmoothStep((Time - Note.Length) / ReleaseSeconds));
        double Value = 0;
        for (const TPartial& Partial : Note.Timbre) {
            Value += Partial.Level * std::exp(-Time * Partial.DecaySpeed / Note.Decay) *
                     std::sin(2 * std::numbers::pi * Note.Frequency * Partial.Ratio * Time);
        }
        Mix[First + I] += Envelope * Value;
    }
}

// The notes mixed, scaled to the common peak, faded at both edges and put on both channels.
TSamples Render(std::initializer_list<TNote> Notes) {
    double Seconds = 0;
    for (const TNote& Note : Notes) {
        Seconds = std::max(Seconds, Note.Start + Note.Length + ReleaseSeconds);
    }
    std::vector<double> Mix(static_cast<std::size_t>(Seconds * SampleRate));
    for (const TNote& Note : Notes) {
        AddNote(Mix, Note);
    }
    double Loudest = 0;
    for (std::size_t I = 0; I < Mix.size(); ++I) {
        const double Time = static_cast<double>(I) / SampleRate;
        Mix[I] *= std::min({1.0, Time / EdgeFadeSeconds, (Seconds - Time) / EdgeFadeSeconds});
        Loudest = std::max(Loudest, std::abs(Mix[I]));
    }
    TSamples Sound;
    Sound.Rate = SampleRate;
    Sound.Interleaved.reserve(Mix.size() * TSamples::Channels);
    for (const double Value : Mix) {
        const auto Sample =
            static_cast<std::int16_t>(std::lround(Loudest > 0 ? Value / Loudest * Peak : 0));
        Sound.Interleaved.insert(Sound.Interleaved.end(), TSamples::Channels, Sample);
    }
    return Sound;
}

} // namespace

TSamples SynthesizeSound(TBuiltInSound Sound) {
    switch (Sound) {
    case TBuiltInSound::Tone:
        return SineTone(880, 0.150);
    case TBuiltInSound::Chimes:
        return Render({{0.00, 1318.5, 0.45, 0.20, ChimePartials},
                       {0.15, 1046.5, 0.45, 0.20, ChimePartials},
                       {0.30, 1174.7, 0.40, 0.20, ChimePartials},
                       {0.45, 784.0, 0.40, 0.25, ChimePartials}});
    case TBuiltInSound::Tada:
        return Render(
            {{0.00, 392.0, 0.11, 1.0, BrassPartials}, {0.15, 523.25, 0.50, 0.9, BrassPartials}});
    case TBuiltInSound::Ding:
        return Render({{0.00, 1568.0, 0.80, 0.30, BellPartials}});
    case TBuiltInSound::Chord:
        return Render({{0.00, 523.25, 0.50, 0.6, SoftPartials},
                       {0.00, 659.25, 0.50, 0.6, SoftPartials},
                       {0.00, 784.0, 0.50, 0.6, SoftPartials}});
    case TBuiltInSound::Notify:
        return Render(
            {{0.00, 880.0, 0.10, 0.3, SoftPartials}, {0.12, 1318.5, 0.25, 0.3, SoftPartials}});
    }
    return {};
}

TSamples SineTone(double Frequency, double Seconds) {
    return Render({{0.0, Frequency, std::max(Seconds - ReleaseSeconds, 0.0), INFINITY,
                    std::span<const TPartial>(SoftPartials, 1)}});
}
