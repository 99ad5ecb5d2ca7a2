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
#include "testsupport/SoundInMemory.h"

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

// The piece's WAV analysed as the player analyses a file, read a block at a time.
SoundAnalysis AnalysePiece(const std::string& file) {
    WavOpening opened = OpenWav(PiecePath(file));
    EXPECT_TRUE(opened.Ok()) << opened.ErrorText();
    return opened.Ok() ? SoundAnalysis(**opened.value) : Analyse(Sound{});
}

struct PieceCase {
    const char* name;
    double onsetF;  // the least onset F-measure
    bool pulse;     // whether the beats are held to the grid
};

void PrintTo(const PieceCase& piece, std::ostream* out) { *out << piece.name; }

struct Scores {
    double onsetF, offset, beatF, tempoRight;
    std::vector<double> locks;  // after the music's start, after each change and return
    size_t onsetsMatched, onsets;
};

Scores Score(const Truth& truth, const SoundAnalysis& analysis) {
    const std::vector<double>& onsets = analysis.OnsetSeconds();
    const std::vector<double>& beats = analysis.BeatSeconds();
    return {FMeasure(truth.onsets, onsets, 0.050),
            MeanOffset(truth.onsets, onsets, 0.050),
            FMeasure(AfterFiveSeconds(truth.beats), AfterFiveSeconds(beats), 0.070),
            TempoRightShare(truth.beats, [&](double at) { return analysis.TempoAt(at); }, truth.changes),
            LockSeconds(truth.beats, beats, truth.changes),
            Matches(truth.onsets, onsets, 0.050).size(),
            onsets.size()};
}

void Print(const std::string& name, const Truth& truth, const Scores& scores) {
    std::string locks;
    for (double lock : scores.locks) locks += (locks.empty() ? "" : ", ") + std::to_string(lock).substr(0, 4) + " s";
    std::printf("%-18s onsets F %.3f (%zu of %zu, %zu found), mean offset %+.1f ms; beats F %.3f, "
                "tempo right %.0f%% of the time, locked after %s\n",
                name.c_str(), scores.onsetF, scores.onsetsMatched, truth.onsets.size(), scores.onsets,
                1000 * scores.offset, scores.beatF, 100 * scores.tempoRight, locks.c_str());
}

class Pieces : public ::testing::TestWithParam<PieceCase> {};

// Onsets found on time, the beats of the grid and nothing between them, the
// tempo at the grid's level, locked within 3 s of the music's start, of a
// tempo change and of the music's return.
TEST_P(Pieces, OnsetsAndBeatsAreFoundAsWritten) {
    const PieceCase& piece = GetParam();
    const Truth truth = ReadTruth(piece.name);
    ASSERT_FALSE(truth.onsets.empty());
    const Scores scores = Score(truth, AnalysePiece(std::string(piece.name) + ".wav"));
    Print(piece.name, truth, scores);
    EXPECT_GE(scores.onsetF, piece.onsetF);
    EXPECT_LT(std::fabs(scores.offset), 0.006);
    if (!piece.pulse) return;
    EXPECT_GE(scores.beatF, 0.9);
    EXPECT_GE(scores.tempoRight, 0.9);
    for (double lock : scores.locks) EXPECT_LE(lock, 3);
}

// The legato strings: their notes swell out of the ensemble's own beating,
// which the flux cannot tell from a new note; the swells find all but the
// cello's changes under a held note (21 of 24), with two extras within long
// notes, and their beats are not held to the grid.
INSTANTIATE_TEST_SUITE_P(Rendered, Pieces,
                         ::testing::Values(PieceCase{"rock", 0.95, true}, PieceCase{"piano", 0.95, true},
                                           PieceCase{"strings", 0.85, false}, PieceCase{"swing", 0.95, true},
                                           PieceCase{"tempo_change", 0.95, true}, PieceCase{"quiet", 0.95, true},
                                           PieceCase{"electro", 0.95, true}, PieceCase{"waltz", 0.95, true},
                                           PieceCase{"funk", 0.95, true}),
                         [](const ::testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

// The same pieces at 8, 22.05, 48 and 96 kHz (resampled from 44.1 kHz) give
// the same onsets and beats, within a few percent; at 8 kHz, which keeps
// nothing above 4 kHz, a tenth of the rock's and the piano's quietest
// notes (hats, the arpeggios' upper notes) are lost with their highs.
TEST(PiecesAtEveryRate, GiveTheSameOnsetsAndBeats) {
    for (const char* name : {"rock", "piano"}) {
        const Truth truth = ReadTruth(name);
        const Scores at44 = Score(truth, AnalysePiece(std::string(name) + ".wav"));
        for (int rate : {8000, 22050, 48000, 96000}) {
            const std::string file = std::string(name) + "-" + std::to_string(rate);
            const Scores scores = Score(truth, AnalysePiece(file + ".wav"));
            Print(file, truth, scores);
            const double share = rate == 8000 ? 0.12 : 0.03;
            EXPECT_NEAR(scores.onsetF, at44.onsetF, share) << file;
            EXPECT_NEAR(static_cast<double>(scores.onsets), static_cast<double>(at44.onsets), share * at44.onsets)
                << file;
            EXPECT_NEAR(scores.offset, at44.offset, 0.004) << file;
            EXPECT_NEAR(scores.beatF, at44.beatF, 0.03) << file;
        }
    }
}

}  // namespace
