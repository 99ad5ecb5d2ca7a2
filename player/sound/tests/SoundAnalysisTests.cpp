// The analysis on sounds made with the truth known: hits found where they
// are, levels in the band that sounds, the pulse's tempo and phase through
// missing and extra hits, and nothing taken from the future.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player/sound/SoundAnalysis.h"
#include "player/sound/tests/Scoring.h"
#include "testsupport/SoundSignals.h"

namespace {

using namespace player::sound;
using namespace player::sound::testing;

// How many of `truth` have a found moment within `window` of them, each found moment matching one at most.
size_t Matched(const std::vector<double>& truth, const std::vector<double>& found, double window) {
    return Matches(truth, found, window).size();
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

    const std::vector<double> found = Analyse(sound).OnsetSeconds();
    size_t matched = Matched(truth, found, 0.030);
    size_t extra = found.size() - matched;
    // The field's own score: the F-measure with a 50 ms window.
    size_t within50 = Matched(truth, found, 0.050);
    double fMeasure = 2.0 * within50 / (truth.size() + found.size());
    const double offset = MeanOffset(truth, found, 0.050);
    std::printf("onsets, %s: %zu of %zu hits found within 30 ms, %zu extra; F-measure (50 ms) %.3f, "
                "mean offset %+.1f ms\n", background.name, matched, truth.size(), extra, fMeasure, 1000 * offset);
    EXPECT_GE(matched, truth.size() * 95 / 100);
    EXPECT_LE(extra, truth.size() * 5 / 100);
    EXPECT_LT(std::fabs(offset), 0.005);  // on the hit's moment, not after it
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
            SoundFeatures features = Analyse(sound).Between(2.0, 2.5);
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
    const SoundAnalysis analysis = Analyse(sound);
    auto level = [&](double seconds) { return analysis.Between(seconds - 0.02, seconds).level; };
    EXPECT_LT(level(1.9), 0.01f);
    EXPECT_GT(level(2.04), 0.9f);  // one window after the start
    EXPECT_GT(level(4.05), 0.5f);
    EXPECT_LT(level(4.05), 0.95f);
    EXPECT_LT(level(5.5), 0.01f);
}

// The sound is known before it plays, so a tick's features describe the
// sound at its moment: the analysis looks past it by a window and the
// smoothing at most. A sound cut short gives the same levels and hits up to
// a tenth of a second before its cut.
TEST(SoundAnalysis, LevelsAndHitsLookAheadATenthOfASecondAtMost) {
    std::mt19937 random(3);
    Sound whole = Silence(12);
    std::vector<double> beats;
    AddHits(whole, Pulse(128, 12, {6}, {3}, beats), random);
    AddNoise(whole, 0.01f, random);
    Sound cut = whole;
    cut.samples.resize(7 * 44100);
    const SoundAnalysis wholeAnalysis = Analyse(whole), cutAnalysis = Analyse(cut);
    for (double tick = 0; tick < 6.9; tick += 0.02) {
        SoundFeatures a = wholeAnalysis.Between(tick - 0.02, tick), b = cutAnalysis.Between(tick - 0.02, tick);
        ASSERT_EQ(a.level, b.level) << tick;
        ASSERT_EQ(a.bass, b.bass) << tick;
        ASSERT_EQ(a.mid, b.mid) << tick;
        ASSERT_EQ(a.treble, b.treble) << tick;
        ASSERT_EQ(a.onset, b.onset) << tick;
    }
}

// No hit and no beat in digital silence, nor in hiss at -90 or -60 dB of full scale.
TEST(SoundAnalysis, SilenceAndHissGiveNoHitsAndNoBeats) {
    for (float rms : {0.0f, 3.2e-5f, 1e-3f}) {
        std::mt19937 random(7);
        Sound sound = Silence(10);
        AddNoise(sound, rms, random);
        const SoundAnalysis analysis = Analyse(sound);
        EXPECT_EQ(analysis.OnsetSeconds().size(), 0u) << rms << ": the first at " << analysis.OnsetSeconds()[0];
        EXPECT_EQ(analysis.BeatSeconds().size(), 0u) << rms;
    }
}

// Kicks at 120 a minute for 10 s, 30 s of hiss at -90 dB, kicks again for
// 15 s: no beat later than 2 s after the last hit, and the pulse found anew
// within 5 s of the music's return.
TEST(SoundAnalysis, BeatsStopWithTheMusicAndComeBackWithIt) {
    std::mt19937 random(13);
    Sound sound = Silence(55);
    std::vector<double> truth, again;
    std::vector<Hit> hits = Pulse(120, 10, {}, {}, truth);
    for (const Hit& hit : Pulse(120, 15, {}, {}, again)) hits.push_back({hit.seconds + 40, hit.kind, hit.loudness});
    AddHits(sound, hits, random);
    AddNoise(sound, 3.2e-5f, random);
    const SoundAnalysis analysis = Analyse(sound);
    const double lastHit = truth.back();
    std::vector<double> returned, found;
    for (double beat : again) returned.push_back(beat + 40);
    for (double beat : analysis.BeatSeconds()) {
        EXPECT_FALSE(beat > lastHit + 2 && beat < 40 - 0.07) << beat;
        if (beat > 40 - 0.07) found.push_back(beat);
    }
    std::vector<double> locks = LockSeconds(returned, found, {});
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_LT(locks[0], 5);
    EXPECT_GE(FMeasure(returned, found, 0.070), 0.95);
}

// 120 clicks, 120 a minute, and the beats they make: the same at every rate the player reads a sound at.
TEST(SoundAnalysis, TheSameHitsAndBeatsAtEveryRate) {
    std::vector<double> offsets;
    for (int rate : {8000, 22050, 44100, 48000, 96000}) {
        std::mt19937 random(17);
        Sound sound = Silence(61, rate);
        std::vector<Hit> hits;
        std::vector<double> truth, beats;
        for (int i = 0; i < 120; ++i) {
            hits.push_back({0.5 + i / 2.0, HitKind::Click, 0.8f});
            truth.push_back(hits.back().seconds);
        }
        AddHits(sound, hits, random);
        const SoundAnalysis analysis = Analyse(sound);
        const std::vector<double>& onsets = analysis.OnsetSeconds();
        double onsetF = FMeasure(truth, onsets, 0.050);
        double beatF = FMeasure(AfterFiveSeconds(truth), AfterFiveSeconds(analysis.BeatSeconds()), 0.070);
        std::printf("at %d Hz: %zu onsets, F %.3f, mean offset %+.1f ms; beats F %.3f at %.1f a minute\n", rate,
                    onsets.size(), onsetF, 1000 * MeanOffset(truth, onsets, 0.050), beatF, analysis.TempoAt(20));
        EXPECT_GE(onsetF, 0.98) << rate;
        // A click of 2 ms peaks sooner in the flux than the instruments the
        // delay is set by, so it is found a few milliseconds early, at every rate alike.
        offsets.push_back(MeanOffset(truth, onsets, 0.050));
        EXPECT_LT(std::fabs(offsets.back()), 0.008) << rate;
        EXPECT_GE(beatF, 0.97) << rate;
    }
    EXPECT_LT(*std::max_element(offsets.begin(), offsets.end()) - *std::min_element(offsets.begin(), offsets.end()),
              0.004);
}

// Each hit fires the tick it falls in, once, whatever the tick's length
// (all shorter than the 150 ms between two hits).
TEST(SoundAnalysis, AHitFiresTheTickItFallsIn) {
    std::mt19937 random(5);
    Sound sound = Silence(10);
    std::vector<Hit> hits = MixedHits(30, 0.3, random);
    AddHits(sound, hits, random);
    const SoundAnalysis analysis = Analyse(sound);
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
    const SoundAnalysis analysis = Analyse(sound);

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
