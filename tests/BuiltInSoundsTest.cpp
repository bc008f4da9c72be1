#include "platform/sound/BuiltInSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr TBuiltInSound AllSounds[] = {TBuiltInSound::Tone,  TBuiltInSound::Chimes,
                                       TBuiltInSound::Tada,  TBuiltInSound::Ding,
                                       TBuiltInSound::Chord, TBuiltInSound::Notify};

int PeakOf(const TSamples& Sound, std::size_t From, std::size_t To) {
    int Peak = 0;
    for (std::size_t I = From; I < std::min(To, Sound.Interleaved.size()); ++I) {
        Peak = std::max(Peak, std::abs(int{Sound.Interleaved[I]}));
    }
    return Peak;
}

// What the pitches and envelopes are is heard in the sound service's tests; here only what
// makes a sound pleasant to have at all.
TEST(BuiltInSounds, AreShortUnclippedAndStartAndEndInSilence) {
    for (const TBuiltInSound Kind : AllSounds) {
        SCOPED_TRACE(static_cast<int>(Kind));
        const TSamples Sound = SynthesizeSound(Kind);
        EXPECT_EQ(Sound.Rate, 48000U);
        EXPECT_GT(Sound.Seconds(), 0.1);
        EXPECT_LT(Sound.Seconds(), 1.0);
        const std::size_t Millisecond = Sound.Rate / 1000 * TSamples::Channels;
        const std::size_t End = Sound.Interleaved.size();
        const int Peak = PeakOf(Sound, 0, End);
        // The peak is about as loud as the desktop theme's sounds, and far from clipping.
        EXPECT_NEAR(Peak, 16384, 500);
        // The sound fades in and out, so that neither edge clicks.
        EXPECT_LT(PeakOf(Sound, 0, 2), 100);
        EXPECT_LT(PeakOf(Sound, End - 2, End), 100);
        EXPECT_LT(PeakOf(Sound, 0, Millisecond), Peak / 4);
        EXPECT_LT(PeakOf(Sound, End - Millisecond, End), Peak / 4);
        // Both channels carry the same samples.
        for (std::size_t I = 0; I + 1 < End; I += TSamples::Channels) {
            ASSERT_EQ(Sound.Interleaved[I], Sound.Interleaved[I + 1]);
        }
    }
}

} // namespace
