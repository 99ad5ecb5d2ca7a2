// Sounds of any length: a WAV longer than a 32-bit process could hold is
// read from its start, a block at a time, and analysed in the memory of its
// features, not of its samples; the blocks' sizes change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "player/sound/SoundAnalysis.h"
#include "player/sound/WavReader.h"
#include "player/sound/tests/AllocationCount.h"
#include "testsupport/Files.h"
#include "testsupport/SoundInMemory.h"
#include "testsupport/SoundSignals.h"
#include "testsupport/WavMaker.h"

namespace {

using namespace player::sound;
using namespace player::sound::testing;

constexpr int kRate = 44100;

// The header of a 16-bit stereo WAV of `frames` frames, its samples to follow.
std::vector<uint8_t> LongHeader(uint64_t frames, bool rf64) {
    WavLayout layout;
    layout.channels = 2;
    layout.sampleRate = kRate;
    layout.rf64 = rf64;
    layout.statedDataBytes = frames * 4;
    return MakeWav(layout, {});
}

struct LongCase {
    const char* name;
    double hours;
    bool rf64;
};

class LongWav : public ::testing::TestWithParam<LongCase> {};

// Four hours (2.5 GB) and eight (5.1 GB, RF64 as ffmpeg writes a WAV past 4
// GB), past what 32-bit offsets and the old limit of 128M samples (25
// minutes of stereo) reach: their header and silence after it, the file
// sparse so that it costs no time to write. Each is read from its start.
TEST_P(LongWav, IsReadFromItsStartWithItsWholeLength) {
    const LongCase& long_ = GetParam();
    ScratchFile file(long_.name);
    const uint64_t frames = static_cast<uint64_t>(long_.hours * 3600 * kRate);
    const std::vector<uint8_t> header = LongHeader(frames, long_.rf64);
    {
        std::ofstream out(file.path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        // The last byte written past the end leaves a hole of zeros before it.
        out.seekp(static_cast<std::streamoff>(header.size() + frames * 4 - 1));
        out.put(0);
        ASSERT_TRUE(out) << "cannot write " << file.path;
    }
    WavOpening opened = OpenWav(file.path);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorText();
    EXPECT_TRUE(opened.notes.empty());
    SoundStream& sound = **opened.value;
    EXPECT_EQ(sound.Frames(), frames);
    EXPECT_DOUBLE_EQ(sound.Seconds(), long_.hours * 3600);
    std::vector<float> block(2 * 4096, 1.0f);
    ASSERT_EQ(sound.Read(block.data(), 4096), 4096u);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0.0f), 2 * 4096);
}

INSTANTIATE_TEST_SUITE_P(PastTheOldLimit, LongWav,
                         ::testing::Values(LongCase{"four-hours.wav", 4, false},
                                           LongCase{"eight-hours-rf64.wav", 8, true}),
                         [](const ::testing::TestParamInfo<LongCase>& info) {
                             return std::string(info.param.rf64 ? "rf64" : "riff");
                         });

// RF64's data size is the one of its "ds64" chunk: the chunk after the samples is not read as samples.
TEST(LongWav, Rf64DataEndsWhereItsDs64SizeSays) {
    WavLayout layout;
    layout.rf64 = true;
    layout.after = {RealFileChunks()[0]};
    WavRead read = ReadWav(MakeWav(layout, {0.5f, 0, -0.5f}), "rf64.wav");
    ASSERT_TRUE(read.Ok()) << read.ErrorText();
    ASSERT_EQ(read.value->samples.size(), 3u);
    EXPECT_NEAR(read.value->samples[0], 0.5f, 1e-4);
    EXPECT_NEAR(read.value->samples[2], -0.5f, 1e-4);
}

// Writes `seconds` of 16-bit stereo clicks, two a second, a block at a time.
void WriteClicks(const std::string& path, int seconds) {
    const uint64_t frames = static_cast<uint64_t>(seconds) * kRate;
    const std::vector<uint8_t> header = LongHeader(frames, false);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::vector<int16_t> block(2 * static_cast<size_t>(kRate / 2));
    for (int click = 0; click < 2 * seconds; ++click) {
        std::fill(block.begin(), block.end(), 0);
        for (size_t f = 0; f < 88; ++f) block[2 * f] = block[2 * f + 1] = f % 7 < 3 ? 26000 : -26000;
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 2));
    }
}

// Five minutes of stereo at 44.1 kHz are 53 MB as a file and 106 MB as
// floats; their analysis, read from the file, held at most a few MB at once
// (its features and a block): a sound is never held whole.
TEST(LongSound, IsAnalysedInTheMemoryOfItsFeaturesNotItsSamples) {
    ScratchFile file("five-minutes.wav");
    WriteClicks(file.path, 300);
    const size_t before = LiveBytes();
    StartPeak();
    {
        WavOpening opened = OpenWav(file.path);
        ASSERT_TRUE(opened.Ok()) << opened.ErrorText();
        const SoundAnalysis analysis(**opened.value);
        EXPECT_DOUBLE_EQ(analysis.Seconds(), 300);
        EXPECT_NEAR(analysis.OnsetSeconds().size(), 600, 1);
        EXPECT_NEAR(analysis.TempoAt(150), 120, 1);
    }
    const double heldMegabytes = (PeakBytes() - before) / 1e6;
    std::printf("the analysis of 5 minutes held at most %.1f MB at once\n", heldMegabytes);
    EXPECT_LT(heldMegabytes, 16);
}

// Reads a sound in blocks of 1 to 3000 frames, as they come.
class Dribble final : public SoundStream {
public:
    explicit Dribble(const Sound& sound) : whole_(sound), random_(7) {}
    int SampleRate() const override { return whole_.SampleRate(); }
    int Channels() const override { return whole_.Channels(); }
    uint64_t Frames() const override { return whole_.Frames(); }
    size_t Read(float* out, size_t frames) override {
        return whole_.Read(out, std::min(frames, std::uniform_int_distribution<size_t>(1, 3000)(random_)));
    }

private:
    SoundInMemory whole_;
    std::mt19937 random_;
};

// The hops run across the blocks: blocks of any size give the same features to the last bit.
TEST(LongSound, BlocksOfAnySizeGiveTheSameFeatures) {
    std::mt19937 random(23);
    Sound sound = Silence(12);
    AddHits(sound, MixedHits(40, 0.2, random), random);
    AddNoise(sound, 0.01f, random);
    const SoundAnalysis whole = Analyse(sound);
    Dribble dribble(sound);
    const SoundAnalysis dribbled(dribble);
    ASSERT_FALSE(whole.OnsetSeconds().empty());
    EXPECT_EQ(dribbled.OnsetSeconds(), whole.OnsetSeconds());
    EXPECT_EQ(dribbled.BeatSeconds(), whole.BeatSeconds());
    for (double tick = 0; tick < 12; tick += 0.02) {
        const SoundFeatures a = whole.Between(tick - 0.02, tick), b = dribbled.Between(tick - 0.02, tick);
        ASSERT_EQ(a.level, b.level) << tick;
        ASSERT_EQ(a.bass, b.bass) << tick;
        ASSERT_EQ(a.treble, b.treble) << tick;
        ASSERT_EQ(a.onset, b.onset) << tick;
    }
}

}  // namespace
