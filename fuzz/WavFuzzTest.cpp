// The WAV reader fed damaged copies of WAV files of every format it reads (RF64 too),
// with the chunks real files carry: each file is either read into a sound
// whose samples lie in -1..1, or refused with one error naming its byte; none
// crashes the process or holds the reader for long. None has failed yet, so
// fuzz/fixtures/ keeps no WAV; one that fails is to be kept there with a test
// that reads the kept files, as the other fuzz tests do.
//
// GLINTWHEEL_FUZZ_FILES sets how many damaged files (default 3000),
// GLINTWHEEL_FUZZ_SEED the seed (default: from the clock). File n of seed s
// is the same on every run, so a printed seed and number make it again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

#include "fuzz/FuzzRunner.h"
#include "fuzz/WavMutator.h"
#include "player/sound/WavReader.h"
#include "testsupport/Files.h"
#include "testsupport/SoundInMemory.h"
#include "testsupport/WavMaker.h"

namespace {

using namespace player::sound;
using namespace player::sound::testing;

class WavReads : public fuzz::FuzzTarget {
public:
    bool Check(const std::string& path, std::string& fault) override {
        static const std::regex where("byte [0-9]+");
        WavRead read = LoadWav(path);
        if (!read.Ok()) {
            const player::ReadError& error = read.errors.at(0);
            if (read.errors.size() != 1 || error.where.rfind(path + ": ", 0) != 0 ||
                !std::regex_match(error.where.substr(path.size() + 2), where) ||
                error.message.find('\n') != std::string::npos)
                fault = "an error without its byte, or on more than one line: " + read.ErrorText();
            return false;
        }
        const Sound& sound = *read.value;
        if (sound.channels < 1 || sound.channels > 8 || sound.sampleRate < 8000 || sound.sampleRate > 192000 ||
            sound.samples.empty() || sound.samples.size() % sound.channels != 0)
            fault = "a sound of " + std::to_string(sound.channels) + " channels at " +
                    std::to_string(sound.sampleRate) + " Hz with " + std::to_string(sound.samples.size()) + " samples";
        for (float sample : sound.samples) {
            if (!(sample >= -1.0f && sample <= 1.0f)) {
                fault = "a sample of " + std::to_string(sample);
                break;
            }
        }
        return true;
    }
};

using fuzz::Original;

std::vector<Original> Originals() {
    std::vector<float> samples;
    for (int i = 0; i < 600; ++i) samples.push_back(std::sin(0.1f * i) * 0.8f);
    struct Format {
        const char* name;
        int format, channels, rate, bits;
        bool extensible, rf64;
    };
    const Format formats[] = {
        {"pcm8 mono", 1, 1, 8000, 8, false, false},         {"pcm16 stereo", 1, 2, 44100, 16, false, false},
        {"pcm24 6 channels", 1, 6, 96000, 24, false, false}, {"pcm32 stereo", 1, 2, 48000, 32, false, false},
        {"float mono", 3, 1, 192000, 32, false, false},      {"extensible pcm24", 1, 3, 48000, 24, true, false},
        {"extensible float", 3, 2, 44100, 32, true, false},  {"rf64 pcm16 stereo", 1, 2, 44100, 16, false, true}};
    std::vector<Original> originals;
    for (const Format& format : formats) {
        WavLayout layout;
        layout.format = format.format;
        layout.channels = format.channels;
        layout.sampleRate = format.rate;
        layout.bits = format.bits;
        layout.extensible = format.extensible;
        layout.rf64 = format.rf64;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks = RealFileChunks();
        layout.before = {chunks[0]};
        layout.between = {chunks[1], chunks[3]};
        layout.after = {chunks[2]};
        originals.push_back({format.name, MakeWav(layout, samples)});
    }
    return originals;
}

fuzz::FuzzCounts ReadAll(size_t count, const fuzz::FileMaker& make) {
    WavReads reads;
    fuzz::FuzzCounts counts = fuzz::RunFuzz(count, make, ".wav", reads);
    for (const std::string& failure : counts.failures) ADD_FAILURE() << failure;
    return counts;
}

TEST(WavFuzz, DamagedSoundsAreReadOrRefusedInTime) {
    const std::vector<Original> originals = Originals();
    const uint32_t seed = fuzz::SeedToRun();
    const size_t count = fuzz::FilesToRun(3000);
    std::printf("fuzz: %zu damaged sounds from seed %u (GLINTWHEEL_FUZZ_SEED=%u makes them again)\n", count, seed,
                seed);
    const fuzz::FuzzCounts counts = ReadAll(count, fuzz::DamagedCopies(originals, seed, fuzz::MutateWav));
    std::printf("fuzz: %zu read, %zu refused\n", counts.taken, counts.refused);
    EXPECT_GT(counts.refused, count / 4) << "the damages reach the reader's checks";
    EXPECT_GT(counts.taken, count / 10) << "the damages leave readable files too";
}

}  // namespace
