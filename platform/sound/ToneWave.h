#pragma once

#include <cstdint>
#include <vector>

// The bytes of a WAV file holding a sine tone (SineTone's): 16-bit stereo PCM at 48000 Hz.
std::vector<std::uint8_t> ToneWave(double Frequency, int Milliseconds);
