/*
 * Turns WAV bytes or files into whole sounds, and whole sounds back into streams. ReadWav and
 * LoadWav differ only in what they open; both drain the opened stream through ReadWhole. Analyse
 * goes the other way and reads a sound through SoundInMemory.
 */
#include "testsupport/SoundInMemory.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "player/sound/WavReader.h"

namespace player::sound::testing {
namespace {

WavRead ReadWhole(WavOpening opened) {
    // A failed opening has no stream, so its first error and its notes are passed on.
    if (!opened.Ok()) return WavRead::Failed(opened.errors.at(0), std::move(opened.notes));
    SoundStream& stream = **opened.value;
    Sound sound;
    sound.sampleRate = stream.SampleRate();
    sound.channels = stream.Channels();
    // Read counts frames, while the block holds samples: 4096 stereo frames need 8192 floats.
    std::vector<float> block(4096 * static_cast<size_t>(sound.channels));
    for (size_t got; (got = stream.Read(block.data(), 4096)) > 0;)
        sound.samples.insert(sound.samples.end(), block.begin(), block.begin() + got * sound.channels);
    return WavRead::Read(std::move(sound), std::move(opened.notes));
}

}  // namespace

size_t SoundInMemory::Read(float* out, size_t frames) {
    // read_ never passes Frames(), so the subtraction cannot wrap. At the end it gives 0 frames,
    // the sign that a reading loop stops on.
    frames = std::min(frames, sound_.Frames() - read_);
    const size_t channels = static_cast<size_t>(sound_.channels);
    std::copy_n(sound_.samples.begin() + read_ * channels, frames * channels, out);
    read_ += frames;
    return frames;
}

WavRead ReadWav(const std::vector<uint8_t>& bytes, const std::string& name) {
    auto in = std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    return ReadWhole(OpenWav(std::move(in), name));
}

WavRead LoadWav(const std::string& path) { return ReadWhole(OpenWav(path)); }

SoundAnalysis Analyse(const Sound& sound) {
    SoundInMemory stream(sound);
    return SoundAnalysis(stream);
}

}  // namespace player::sound::testing
