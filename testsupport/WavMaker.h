// WAV files made for the tests and the fuzzing: any format the reader takes,
// with the chunks real files carry around the samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace player::sound::testing {

struct WavLayout {
    int format = 1;  // 1 PCM, 3 float
    bool extensible = false;
    int channels = 1;
    int sampleRate = 44100;
    int bits = 16;
    // Chunks before "fmt ", between it and "data", and after: each its id and
    // bytes, written with a padding byte after an odd length.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> before, between, after;
    // RF64, as a WAV over 4 GB is written: its sizes in a "ds64" chunk before
    // the others, the 32-bit ones 0xFFFFFFFF.
    bool rf64 = false;
    // The "data" chunk's size as the header states it, if more than the
    // samples given (the header of a long file whose samples are written
    // after it); 0: the samples'.
    uint64_t statedDataBytes = 0;
};

// A WAV of `samples` (interleaved, -1..1), each stored as `layout` says.
std::vector<uint8_t> MakeWav(const WavLayout& layout, const std::vector<float>& samples);

// A chunk as real files carry: LIST of INFO, fact, cue, of odd and even lengths.
std::vector<std::pair<std::string, std::vector<uint8_t>>> RealFileChunks();

}  // namespace player::sound::testing
