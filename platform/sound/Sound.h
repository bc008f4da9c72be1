#pragma once

#include <string>
#include <vector>

// Flags of sndPlaySoundA.
inline constexpr unsigned SND_SYNC = 0x0000;
inline constexpr unsigned SND_ASYNC = 0x0001;

// Plays the named sound: a sound file's path or a name the sound service knows; a name it cannot
// play gives the default sound. Every request returns at once while the sound plays on (SND_SYNC
// is taken as SND_ASYNC), and cuts off the sound that was playing. The result says whether the
// request was taken.
bool sndPlaySoundA(const char* SoundName, unsigned Flags);

// Names the sounds that presses will play, so that the sound service has them decoded before the
// first press. Costs nothing until the service starts.
void PrepareSounds(std::vector<std::string> SoundNames);

// Starts the sound service: it opens the sound output and decodes the prepared sounds on a
// thread of its own. Called once the first frame is on the screen, which the sound libraries
// must not delay; the first request starts it too.
void StartSoundService();
