#include <gtest/gtest.h>

#include "player/song/SongPlayer.h"

namespace player {
namespace {

// Three rows whose Mode values tell them apart, at 0.125 s a tick.
Song ThreeRowSong() {
    Song song;
    song.tempo = {120, 4};
    for (int32_t mode : {1, 2, 3}) {
        SongRow row(16);
        row[0] = mode;
        song.rows.push_back(row);
    }
    return song;
}

struct Recorder {
    std::vector<int32_t> modes;
    SongPlayer::PlayRow Callback() {
        return [this](const SongRow& row) { modes.push_back(*row[0]); };
    }
};

TEST(SongPlayer, PlaysEachRowOnItsTickAndLoops) {
    Song song = ThreeRowSong();
    Recorder played;
    SongPlayer player(song, played.Callback());
    // The first call starts the song; each later row is due one tick after the one before.
    EXPECT_DOUBLE_EQ(player.Advance(10.0), 10.125);
    EXPECT_DOUBLE_EQ(player.Advance(10.1), 10.125);  // not yet due: nothing played
    EXPECT_DOUBLE_EQ(player.Advance(10.125), 10.25);
    EXPECT_DOUBLE_EQ(player.Advance(10.26), 10.375);  // a little late: the schedule holds
    EXPECT_DOUBLE_EQ(player.Advance(10.375), 10.5);
    EXPECT_EQ(played.modes, (std::vector<int32_t>{1, 2, 3, 1}));
    EXPECT_EQ(player.TicksPlayed(), 4u);
    EXPECT_EQ(player.NextRow(), 1u);
}

TEST(SongPlayer, KeepsTimeOverLongRunsWithoutDrift) {
    Song song = ThreeRowSong();
    Recorder played;
    SongPlayer player(song, played.Callback());
    double due = player.Advance(0);
    for (int i = 0; i < 100000; ++i) due = player.Advance(due);
    EXPECT_EQ(player.TicksPlayed(), 100001u);
    EXPECT_NEAR(due, 100001 * 0.125, 1e-6);
}

TEST(SongPlayer, AfterAStallGoesOnFromNowWithoutABurst) {
    Song song = ThreeRowSong();
    Recorder played;
    SongPlayer player(song, played.Callback());
    player.Advance(0);
    // Five ticks late: one row now, the next a tick later; none skipped.
    EXPECT_DOUBLE_EQ(player.Advance(0.75), 0.875);
    EXPECT_DOUBLE_EQ(player.Advance(0.75), 0.875);
    EXPECT_DOUBLE_EQ(player.Advance(0.875), 1.0);
    EXPECT_EQ(played.modes, (std::vector<int32_t>{1, 2, 3}));
}

TEST(SongPlayer, FollowingASoundCatchesUpSoEveryRowKeepsItsMoment) {
    Song song = ThreeRowSong();
    Recorder played;
    SongPlayer player(song, played.Callback(), SongPlayer::Lateness::CatchUp);
    player.Advance(0);
    // Two and a half ticks late: the rows missed come one per call, each at
    // its own moment, until the schedule is ahead of the clock again.
    EXPECT_DOUBLE_EQ(player.Advance(0.3), 0.25);
    EXPECT_DOUBLE_EQ(player.RowDue(), 0.125);
    EXPECT_DOUBLE_EQ(player.Advance(0.3), 0.375);
    EXPECT_DOUBLE_EQ(player.RowDue(), 0.25);
    EXPECT_DOUBLE_EQ(player.Advance(0.3), 0.375);  // caught up: nothing more
    EXPECT_DOUBLE_EQ(player.Advance(0.375), 0.5);
    EXPECT_EQ(played.modes, (std::vector<int32_t>{1, 2, 3, 1}));
}

TEST(SongPlayer, ATempoChangeTakesEffectAtItsRow) {
    Song song = ThreeRowSong();              // 0.125 s a tick
    song.tempoChanges = {{1, {60, 4}}, {2, {120, 8}}};  // 0.25 s, then 0.0625 s
    Recorder played;
    SongPlayer player(song, played.Callback());
    EXPECT_DOUBLE_EQ(player.Advance(0), 0.125);
    EXPECT_DOUBLE_EQ(player.Advance(0.125), 0.375);  // row 1 lasts its own quarter second
    EXPECT_DOUBLE_EQ(player.Advance(0.375), 0.4375);
    EXPECT_DOUBLE_EQ(player.Advance(0.4375), 0.5625);  // row 0 again, at the song's first tempo
    EXPECT_EQ(played.modes, (std::vector<int32_t>{1, 2, 3, 1}));
}

TEST(SongPlayer, RepeatsTheLoop) {
    Song song = ThreeRowSong();
    for (int32_t mode : {4, 5}) {
        song.rows.push_back(SongRow(16));
        song.rows.back()[0] = mode;
    }
    struct Case {
        size_t loopStart, loopEnd;
        std::vector<int32_t> modes;
    };
    const Case cases[] = {
        {1, 3, {1, 2, 3, 2, 3, 2, 3, 2}},
        {3, SIZE_MAX, {1, 2, 3, 4, 5, 4, 5, 4}},
        {0, 99, {1, 2, 3, 4, 5, 1, 2, 3}},    // past the last row: the song's end
        {2, 2, {1, 2, 1, 2, 1, 2, 1, 2}},     // an empty loop: from the top
        {4, 1, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loopStart << ".." << c.loopEnd);
        song.loopStart = c.loopStart;
        song.loopEnd = c.loopEnd;
        Recorder played;
        SongPlayer player(song, played.Callback());
        double due = 0;
        for (int i = 0; i < 8; ++i) due = player.Advance(due);
        EXPECT_EQ(played.modes, c.modes);
    }
}

TEST(SongPlayer, WritesEachRowIntoTheMachineBeforeItsTick) {
    host::MachineLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    host::HostCallbacks callbacks;
    host::HostedMachine machine(library, callbacks);
    ASSERT_TRUE(machine.Created());
    machine.Init();
    machine.InitMachine();
    // The machine's Tick reads the GlobalValues block: check it just before each tick.
    const uint8_t* globals = *reinterpret_cast<uint8_t* const*>(static_cast<uint8_t*>(machine.Object()) +
                                                                host::kGlobalsOffset);
    Song song;
    song.tempo = {120, 4};
    SongRow full(16), sparse(16);
    for (int i = 0; i < 16; ++i) full[i] = i < 9 ? 1 : 0;
    sparse[1] = 0x1234;
    song.rows = {full, sparse};
    std::vector<std::vector<uint8_t>> blocks;
    SongPlayer player(song, [&](const SongRow& row) {
        WriteRow(machine, row);
        blocks.emplace_back(globals, globals + 20);
        machine.Tick();
    });
    player.Advance(0);
    player.Advance(0.125);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (std::vector<uint8_t>{1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    // Empty cells carry the no-value marks: 0xFF for bytes and switches, 0xFFFF for words.
    std::vector<uint8_t> marks(20, 0xFF);
    marks[1] = 0x34, marks[2] = 0x12;
    EXPECT_EQ(blocks[1], marks);
    machine.Delete();
}

}  // namespace
}  // namespace player
