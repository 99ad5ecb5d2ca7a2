#include <gtest/gtest.h>

#include <string>

#include "player/song/Song.h"
#include "player/song/Tempo.h"
#include "player/tests/MachineColumns.h"

namespace player {
namespace {

// Ticks without a song are recorded at the tempo nearest their length: every
// tempo of the range comes back as itself, the top of the range included.
TEST(NearestTempo, FindsEveryTempoOfTheRangeFromItsTick) {
    for (int beats = kMinBeatsPerMinute; beats <= kMaxBeatsPerMinute; ++beats) {
        Tempo tempo = {beats, 4};
        EXPECT_EQ(NearestTempo(TickSeconds(tempo)), tempo) << beats << " BPM";
    }
    EXPECT_EQ(NearestTempo(TickSeconds({510, 4})), (Tempo{510, 4}));
    // Beyond either end: the nearest end.
    EXPECT_EQ(NearestTempo(0.0001), (Tempo{kMaxBeatsPerMinute, kMaxTicksPerBeat}));
    EXPECT_EQ(NearestTempo(60.0), (Tempo{kMinBeatsPerMinute, kMinTicksPerBeat}));
}

// The song file's limits are the tempo unit's: its ends are read, one past either is refused.
TEST(TempoRange, IsTheSongParsersRange) {
    auto parses = [](int beats, int ticks) {
        std::string text = "tempo " + std::to_string(beats) + " " + std::to_string(ticks) + "\n01\n";
        return ParseSong(text, "t.song", MachineColumns()).Ok();
    };
    EXPECT_TRUE(parses(kMinBeatsPerMinute, kMinTicksPerBeat));
    EXPECT_TRUE(parses(kMaxBeatsPerMinute, kMaxTicksPerBeat));
    EXPECT_FALSE(parses(kMinBeatsPerMinute - 1, 4));
    EXPECT_FALSE(parses(kMaxBeatsPerMinute + 1, 4));
    EXPECT_FALSE(parses(120, kMinTicksPerBeat - 1));
    EXPECT_FALSE(parses(120, kMaxTicksPerBeat + 1));
}

}  // namespace
}  // namespace player
