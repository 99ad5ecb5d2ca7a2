// Sounds held whole in memory, as the tests make and check them: a sound's
// samples, a stream that reads them as the player reads a file, a WAV read
// whole into them, and their analysis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/report/ReadResult.h"
#include "player/sound/SoundAnalysis.h"
#include "player/sound/SoundStream.h"

namespace player::sound::testing {

struct Sound {
    int sampleRate = 0;  // frames a second
    int channels = 0;
    std::vector<float> samples;  // interleaved, one frame after another, -1..1

    size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0; }
};

// Reads `sound`, which must outlive it, from its start.
class SoundInMemory final : public SoundStream {
public:
    explicit SoundInMemory(const Sound& sound) : sound_(sound) {}
    int SampleRate() const override { return sound_.sampleRate; }
    int Channels() const override { return sound_.channels; }
    uint64_t Frames() const override { return sound_.Frames(); }
    size_t Read(float* out, size_t frames) override;

private:
    const Sound& sound_;
    size_t read_ = 0;  // frames
};

// The whole of a WAV, read as the player reads it, block by block: its
// samples, or the error that stopped it.
using WavRead = ReadResult<Sound>;
WavRead ReadWav(const std::vector<uint8_t>& bytes, const std::string& name);
WavRead LoadWav(const std::string& path);

// The analysis of `sound`, read as a stream.
SoundAnalysis Analyse(const Sound& sound);

}  // namespace player::sound::testing
