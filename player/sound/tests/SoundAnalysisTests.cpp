// The analysis on sounds made with the truth known: hits found where they
// are, levels in the band that sounds, the pulse's tempo and phase through
// missing and extra hits, and nothing taken from the future.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "player/sound/SoundAnalysis.h"
#include "testsupport/SoundSignals.h"

namespace {

using namespace player::sound;
using namespace player::sound::testing;

// How many of `truth` have a found moment within `window` of them, each
// found moment matching one hit at most.
size_t Matched(const std::vector<double>& truth, const std::vector<double>& found, double window) {
    std::vector<bool> used(found.size());
    size_t matched = 0;
    for (double moment : truth) {
        for (size_t i = 0; i < found.size(); ++i) {
            if (!used[i] && std::fabs(found[i] - moment) <= window) {
                used[i] = true;
                ++matched;
                break;
            }
        }
    }
    return matched;
}

struct Background {
    const char* name;
    float noiseRms;
    float toneAmplitude;  // a steady 440 Hz
};

class Onsets : public ::testing::TestWithParam<Background> {};

// Clicks, kicks, snares and plucked tones, 150 to 400 ms apart and of every
// loudness from 0.3 to 1: at least 95% found within 30 ms, at most 5% extra.
TEST_P(Onsets, HitsAreFoundWithin30Milliseconds) {
    const Background& background = GetParam();
    std::mt19937 random(19);
    Sound sound = Silence(60);
    std::vector<Hit> hits = MixedHits(200, 0.5, random);
    AddHits(sound, hits, random);
    AddNoise(sound, background.noiseRms, random);
    AddTone(sound, 440, background.toneAmplitude);
    std::vector<double> truth;
    for (const Hit& hit : hits) truth.push_back(hit.seconds);

    const std::vector<double> found = SoundAnalysis(sound).OnsetSeconds();
    size_t matched = Matched(truth, found, 0.030);
    size_t extra = found.size() - matched;
    // The field's own score: the F-measure with a 50 ms window.
    size_t within50 = Matched(truth, found, 0.050);
    double fMeasure = 2.0 * within50 / (truth.size() + found.size());
    std::printf("onsets, %s: %zu of %zu hits found within 30 ms, %zu extra; F-measure (50 ms) %.3f\n",
                background.name, matched, truth.size(), extra, fMeasure);
    EXPECT_GE(matched, truth.size() * 95 / 100);
    EXPECT_LE(extra, truth.size() * 5 / 100);
}

INSTANTIATE_TEST_SUITE_P(UnderEveryBackground, Onsets,
                         ::testing::Values(Background{"silence", 0, 0}, Background{"noise", 0.03f, 0},
                                           Background{"tone", 0, 0.3f}, Background{"noise_and_tone", 0.03f, 0.3f}),
                         [](const ::testing::TestParamInfo<Background>& info) { return std::string(info.param.name); });

struct BandCase {
    double hz;
    bool bass, treble;  // which band it moves
};

// A tone moves its own band, not the other: the levels a second in.
TEST(SoundAnalysis, ALowToneMovesBassAndAHighOneTreble) {
    for (BandCase band : {BandCase{60, true, false}, BandCase{6000, false, true}}) {
        for (float amplitude : {0.8f, 0.008f}) {  // quiet tracks move as much as loud ones
            Sound sound = Silence(3);
            AddTone(sound, band.hz, amplitude);
            SoundFeatures features = SoundAnalysis(sound).Between(2.0, 2.5);
            SCOPED_TRACE(std::to_string(band.hz) + " Hz at " + std::to_string(amplitude));
            EXPECT_GT(features.level, 0.9f);
            EXPECT_EQ(features.bass > 0.9f, band.bass) << features.bass;
            EXPECT_EQ(features.bass < 0.05f, !band.bass) << features.bass;
            EXPECT_EQ(features.treble > 0.9f, band.treble) << features.treble;
            EXPECT_EQ(features.treble < 0.05f, !band.treble) << features.treble;
            EXPECT_LT(features.mid, 0.05f);
        }
    }
}

// The level rises within a few milliseconds of a sound's start and falls
// over a quarter second or so once it stops: it breathes, not flickers.
TEST(SoundAnalysis, LevelsRiseFastAndFallSlowly) {
    Sound sound = Silence(6);
    for (size_t f = 2 * 44100; f < 4 * 44100; ++f) sound.samples[f] = 0.5f * std::sin(0.05f * f);
    SoundAnalysis analysis(sound);
    auto level = [&](double seconds) { return analysis.Between(seconds - 0.02, seconds).level; };
    EXPECT_LT(level(1.9), 0.01f);
    EXPECT_GT(level(2.04), 0.9f);  // one window after the start
    EXPECT_GT(level(4.05), 0.5f);
    EXPECT_LT(level(4.05), 0.95f);
    EXPECT_LT(level(5.5), 0.01f);
}

// A sound cut short gives the same features up to its cut: nothing comes from later samples.
TEST(SoundAnalysis, FeaturesComeFromTheSoundBeforeTheirTickOnly) {
    std::mt19937 random(3);
    Sound whole = Silence(12);
    std::vector<double> beats;
    AddHits(whole, Pulse(128, 12, {6}, {3}, beats), random);
    AddNoise(whole, 0.01f, random);
    Sound cut = whole;
    cut.samples.resize(7 * 44100);
    SoundAnalysis wholeAnalysis(whole), cutAnalysis(cut);
    for (double tick = 0; tick < 7; tick += 0.02) {
        SoundFeatures a = wholeAnalysis.Between(tick - 0.02, tick), b = cutAnalysis.Between(tick - 0.02, tick);
        ASSERT_EQ(a.level, b.level) << tick;
        ASSERT_EQ(a.bass, b.bass) << tick;
        ASSERT_EQ(a.mid, b.mid) << tick;
        ASSERT_EQ(a.treble, b.treble) << tick;
        ASSERT_EQ(a.onset, b.onset) << tick;
        ASSERT_EQ(a.beat, b.beat) << tick;
    }
}

// Each hit fires the tick it falls in, once, whatever the tick's length
// (all shorter than the 150 ms between two hits).
TEST(SoundAnalysis, AHitFiresTheTickItFallsIn) {
    std::mt19937 random(5);
    Sound sound = Silence(10);
    std::vector<Hit> hits = MixedHits(30, 0.3, random);
    AddHits(sound, hits, random);
    SoundAnalysis analysis(sound);
    const std::vector<double> found = analysis.OnsetSeconds();
    for (double tick : {0.02, 0.05, 0.119}) {
        size_t fired = 0;
        double previous = -1;
        for (double at = 0; at < 10; at += tick) {
            fired += analysis.Between(previous, at).onset;
            previous = at;
        }
        EXPECT_EQ(fired, found.size()) << tick;
    }
    EXPECT_FALSE(analysis.Between(9.9, 20).onset);
    EXPECT_EQ(analysis.Between(19, 20).level, 0.0f);  // past the end
}

struct PulseCase {
    double beatsPerMinute;
    std::vector<int> missing, doubled;
};

class Beats : public ::testing::TestWithParam<PulseCase> {};

// After four beats: the tempo within 1%, a beat within 30 ms of every beat of
// the pulse, with a hit or not, and none elsewhere.
TEST_P(Beats, ThePulseIsTrackedThroughMissingAndDoubledHits) {
    const PulseCase& pulse = GetParam();
    std::mt19937 random(11);
    std::vector<double> truth;
    Sound sound = Silence(30);
    AddHits(sound, Pulse(pulse.beatsPerMinute, 30, pulse.missing, pulse.doubled, truth), random);
    AddNoise(sound, 0.02f, random);
    SoundAnalysis analysis(sound);

    const double period = 60 / pulse.beatsPerMinute;
    const double settled = 4 * period;
    double worstTempo = 0;
    // Up to 29.4 s, no beat of the three tempos within 30 ms of it.
    for (double at = settled; at < 29.4; at += 0.05)
        worstTempo = std::max(worstTempo, std::fabs(analysis.TempoAt(at) / pulse.beatsPerMinute - 1));
    std::vector<double> later, found;
    for (double beat : truth)
        if (beat > settled && beat < 29.4) later.push_back(beat);
    for (double beat : analysis.BeatSeconds())
        if (beat > settled + 0.03 && beat < 29.4) found.push_back(beat);
    double worstPhase = 0;
    for (double beat : found) {
        double nearest = std::round(beat / period) * period;
        worstPhase = std::max(worstPhase, std::fabs(beat - nearest));
    }
    std::printf("beats at %.0f a minute: tempo off by at most %.2f%%, beats off by at most %.1f ms, %zu of %zu found\n",
                pulse.beatsPerMinute, 100 * worstTempo, 1000 * worstPhase, Matched(later, found, 0.03), later.size());
    EXPECT_LT(worstTempo, 0.01);
    EXPECT_EQ(Matched(later, found, 0.030), later.size());
    EXPECT_EQ(found.size(), later.size());
}

INSTANTIATE_TEST_SUITE_P(AtThreeTempos, Beats,
                         ::testing::Values(PulseCase{90, {5, 9, 10, 17, 22, 30}, {3, 7, 13, 20, 26}},
                                           PulseCase{120, {6, 11, 12, 25, 40}, {4, 9, 18, 30, 44}},
                                           PulseCase{174, {5, 13, 14, 30, 47, 60}, {8, 21, 22, 38, 55}}),
                         [](const ::testing::TestParamInfo<PulseCase>& info) {
                             return std::to_string(static_cast<int>(info.param.beatsPerMinute));
                         });

}  // namespace
