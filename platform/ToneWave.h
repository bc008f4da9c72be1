#pragma once

#include <cstdint>
#include <vector>

// The bytes of a WAV file holding a sine tone: 16-bit mono PCM at 48000 Hz, faded in and out
// over 10 ms so that it starts and ends without a click.
std::vector<std::uint8_t> ToneWave(double Frequency, int Milliseconds);
