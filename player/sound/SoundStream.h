// A sound read from its start, a block at a time: what the analysis and the
// sound device take, so that neither holds more of a long sound than a block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace player::sound {

class SoundStream {
public:
    virtual ~SoundStream() = default;

    virtual int SampleRate() const = 0;  // frames a second
    virtual int Channels() const = 0;
    virtual uint64_t Frames() const = 0;  // the whole sound's, a frame a sample of each channel

    // The next frames, at most `frames`, into `out`, interleaved, -1..1: how
    // many; none only at the sound's end (or where the file can no longer be
    // read).
    virtual size_t Read(float* out, size_t frames) = 0;

    double Seconds() const { return SampleRate() > 0 ? static_cast<double>(Frames()) / SampleRate() : 0; }
};

}  // namespace player::sound
