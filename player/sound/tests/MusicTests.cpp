// The analysis on real instruments: pieces written as MIDI files with their
// truth (every note's start, every beat of the grid) and rendered by a General
// MIDI soundfont at build time (pieces.py). Scored as the field scores:
// F-measures with a 50 ms window for onsets and a 70 ms one for beats, beats
// before 5 s left out of the F-measure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "player/sound/SoundAnalysis.h"
#include "player/sound/WavReader.h"
#include "player/sound/tests/Scoring.h"

namespace {

using namespace player::sound;
using namespace player::sound::testing;

struct Truth {
    std::vector<double> onsets, beats, changes;
};

std::string PiecePath(const std::string& file) { return std::string(GLINTWHEEL_SOUND_PIECES_DIR) + "/" + file; }

Truth ReadTruth(const std::string& name) {
    Truth truth;
    std::ifstream in(PiecePath(name + ".truth"));
    std::string kind;
    double seconds;
    while (in >> kind >> seconds) (kind == "onset" ? truth.onsets : kind == "beat" ? truth.beats : truth.changes)
        .push_back(seconds);
    return truth;
}

Sound LoadPiece(const std::string& file) {
    WavRead read = LoadWav(PiecePath(file));
    EXPECT_TRUE(read.Ok()) << read.ErrorText();
    return read.Ok() ? *read.value : Sound{};
}

struct PieceCase {
    const char* name;
    double onsetF, beatF;      // the least F-measures
    double lockSeconds;        // the beats locked this soon after the music's start, and after a change
};

class Pieces : public ::testing::TestWithParam<PieceCase> {};

// Onsets found on time, the beats of the grid and nothing between them, the
// tempo at the grid's level, locked soon after the start and after a change.
TEST_P(Pieces, OnsetsAndBeatsAreFoundAsWritten) {
    const PieceCase& piece = GetParam();
    const Truth truth = ReadTruth(piece.name);
    ASSERT_FALSE(truth.onsets.empty());
    const Sound sound = LoadPiece(std::string(piece.name) + ".wav");
    SoundAnalysis analysis(sound);
    const std::vector<double> onsets = analysis.OnsetSeconds(), beats = analysis.BeatSeconds();

    const double onsetF = FMeasure(truth.onsets, onsets, 0.050);
    const double offset = MeanOffset(truth.onsets, onsets, 0.050);
    const double beatF = FMeasure(AfterFiveSeconds(truth.beats), AfterFiveSeconds(beats), 0.070);
    const double tempoRight = TempoRightShare(truth.beats, [&](double at) { return analysis.TempoAt(at); }, truth.changes);
    const std::vector<double> locks = LockSeconds(truth.beats, beats, truth.changes);
    std::string lockText;
    for (double lock : locks) lockText += (lockText.empty() ? "" : ", ") + std::to_string(lock).substr(0, 4) + " s";
    std::printf("%-13s onsets F %.3f (%zu of %zu, %zu found), mean offset %+.1f ms; beats F %.3f, "
                "tempo right %.0f%% of the time, locked after %s\n",
                piece.name, onsetF, Matches(truth.onsets, onsets, 0.050).size(), truth.onsets.size(), onsets.size(),
                1000 * offset, beatF, 100 * tempoRight, lockText.c_str());
    EXPECT_GE(onsetF, piece.onsetF);
    EXPECT_LT(std::fabs(offset), 0.005);
    EXPECT_GE(beatF, piece.beatF);
    EXPECT_GE(tempoRight, 0.9);
    for (double lock : locks) EXPECT_LE(lock, piece.lockSeconds);
}

INSTANTIATE_TEST_SUITE_P(Rendered, Pieces,
                         ::testing::Values(PieceCase{"rock", 0.95, 0.8, 5}, PieceCase{"piano", 0.95, 0.8, 5},
                                           PieceCase{"strings", 0.95, 0.8, 5}, PieceCase{"swing", 0.95, 0.8, 5},
                                           PieceCase{"tempo_change", 0.95, 0.8, 5},
                                           PieceCase{"quiet", 0.95, 0.8, 5}, PieceCase{"electro", 0.95, 0.8, 5},
                                           PieceCase{"waltz", 0.95, 0.8, 5}, PieceCase{"funk", 0.95, 0.8, 5}),
                         [](const ::testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

}  // namespace
