#pragma once

#include <cstdint>
#include <vector>

// A sound ready to play: 16-bit stereo frames at a rate of its own.
struct TSamples {
    static constexpr unsigned Channels = 2;

    unsigned Rate = 48000;
    std::vector<std::int16_t> Interleaved; // left, right, left, right, ...

    std::size_t Frames() const { return Interleaved.size() / Channels; }
    double Seconds() const { return static_cast<double>(Frames()) / Rate; }
    std::size_t Bytes() const { return Interleaved.size() * sizeof(std::int16_t); }
};
