#pragma once

#include "platform/sound/Samples.h"

// The sounds the program makes itself, for names that find no file.
enum class TBuiltInSound {
    Tone,   // the default sound where the theme has none: a plain 880 Hz beep
    Chimes, // a falling figure of four chime strokes
    Tada,   // a two-note fanfare, short and low, then long and high
    Ding,   // one struck bell
    Chord,  // a soft major chord
    Notify, // two quick rising notes
};

// The sound, synthesised at 48 kHz: under a second, faded in and out so that it starts and ends
// without a click, and peaking at half of full scale, about as loud as the theme's own sounds.
TSamples SynthesizeSound(TBuiltInSound Sound);

// A sine tone of the given length, faded in and out over 10 ms, peaking at half of full scale.
TSamples SineTone(double Frequency, double Seconds);
