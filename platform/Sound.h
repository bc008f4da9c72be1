#pragma once

// Flags of sndPlaySoundA.
inline constexpr unsigned SND_SYNC = 0x0000;
inline constexpr unsigned SND_ASYNC = 0x0001;

// Plays the named sound: a sound file's path or a name the sound service knows; a name it cannot
// play gives the default sound. Every request returns at once while the sound plays on (SND_SYNC
// is taken as SND_ASYNC), and cuts off the sound that was playing. The result says whether the
// request was taken.
bool sndPlaySoundA(const char* SoundName, unsigned Flags);
