// A sound held in memory: what the WAV reader gives and the analysis reads.
#pragma once

#include <cstddef>
#include <vector>

namespace player::sound {

struct Sound {
    int sampleRate = 0;  // frames a second
    int channels = 0;
    std::vector<float> samples;  // interleaved, one frame after another, -1..1

    size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0; }
};

}  // namespace player::sound
