// The ticks of a run: the song's rows at their moments, each at its own tempo,
// the loop repeated, steady ticks without a song, and what a late caller gets.
#include <gtest/gtest.h>

#include <cmath>

#include "player/render/FrameTime.h"
#include "player/transport/Transport.h"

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

// The rows and moments of the schedule's first `count` ticks.
struct Played {
    std::vector<size_t> rows;
    std::vector<double> dues;
};
Played Take(TickSchedule& schedule, size_t count) {
    Played played;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(schedule.Next().number, i);
        played.rows.push_back(schedule.Next().row);
        played.dues.push_back(schedule.Next().due);
        schedule.Pop();
    }
    return played;
}

TEST(TickSchedule, PlaysEachRowOnItsTickAndLoops) {
    Song song = ThreeRowSong();
    TickSchedule schedule(song);
    EXPECT_TRUE(schedule.Next().songTick && schedule.Next().reacts);
    EXPECT_EQ(schedule.Next().tempo, (Tempo{120, 4}));
    EXPECT_EQ(schedule.Next().seconds, 0.125);
    Played played = Take(schedule, 4);
    EXPECT_EQ(played.rows, (std::vector<size_t>{0, 1, 2, 0}));
    EXPECT_EQ(played.dues, (std::vector<double>{0, 0.125, 0.25, 0.375}));
}

TEST(TickSchedule, EachMomentIsAProductSoLongRunsKeepTime) {
    Song song = ThreeRowSong();
    song.tempo = {126, 4};  // 0.119... s: no sum of it is exact
    TickSchedule schedule(song);
    for (int i = 0; i < 100000; ++i) schedule.Pop();
    EXPECT_EQ(schedule.Next().due, 100000 * 60.0 / (126 * 4));
    TickSchedule steady(50, NearestTempo(0.05));
    for (int i = 0; i < 80; ++i) steady.Pop();
    EXPECT_EQ(steady.Next().due, 4.0);  // 80 sums of 0.05 fall short of it
}

TEST(TickSchedule, ATempoChangeTakesEffectAtItsRow) {
    Song song = ThreeRowSong();                         // 0.125 s a tick
    song.tempoChanges = {{1, {60, 4}}, {2, {120, 8}}};  // 0.25 s, then 0.0625 s
    TickSchedule schedule(song);
    std::vector<Tempo> tempos;
    std::vector<double> lengths;
    Played played;
    for (int i = 0; i < 5; ++i) {
        tempos.push_back(schedule.Next().tempo);
        lengths.push_back(schedule.Next().seconds);
        played.dues.push_back(schedule.Next().due);
        schedule.Pop();
    }
    // Row 1 lasts its own quarter second; row 0 comes again at the song's first tempo.
    EXPECT_EQ(played.dues, (std::vector<double>{0, 0.125, 0.375, 0.4375, 0.5625}));
    EXPECT_EQ(lengths, (std::vector<double>{0.125, 0.25, 0.0625, 0.125, 0.25}));
    EXPECT_EQ(tempos[1], (Tempo{60, 4}));
    EXPECT_EQ(tempos[3], (Tempo{120, 4}));
}

TEST(TickSchedule, RepeatsTheLoop) {
    Song song = ThreeRowSong();
    for (int32_t mode : {4, 5}) {
        song.rows.push_back(SongRow(16));
        song.rows.back()[0] = mode;
    }
    struct Case {
        size_t loopStart, loopEnd;
        std::vector<size_t> rows;
    };
    const Case cases[] = {
        {1, 3, {0, 1, 2, 1, 2, 1, 2, 1}},
        {3, SIZE_MAX, {0, 1, 2, 3, 4, 3, 4, 3}},
        {0, 99, {0, 1, 2, 3, 4, 0, 1, 2}},  // past the last row: the song's end
        {2, 2, {0, 1, 0, 1, 0, 1, 0, 1}},   // an empty loop: from the top
        {4, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loopStart << ".." << c.loopEnd);
        song.loopStart = c.loopStart;
        song.loopEnd = c.loopEnd;
        TickSchedule schedule(song);
        EXPECT_EQ(Take(schedule, 8).rows, c.rows);
    }
}

TEST(TickSchedule, WithoutASongTicksComeEveryTickLengthAtTheNearestTempo) {
    TickSchedule schedule(119, NearestTempo(0.119));
    EXPECT_EQ(schedule.Next().tempo, NearestTempo(0.119));
    EXPECT_EQ(schedule.Next().seconds, 0.119);
    Played played = Take(schedule, 3);
    EXPECT_EQ(played.rows, (std::vector<size_t>(3, kNoRow)));
    EXPECT_EQ(played.dues, (std::vector<double>{0, 0.119, 0.238}));
}

// The demo's 125 ms ticks with the reaction's every 20 ms: one tick where
// both fall (every half second), the others each their own.
TEST(TickSchedule, TheReactionsOwnTicksComeBetweenTheSongsAndMeetThemOnTheirMoments) {
    Song song = ThreeRowSong();
    TickSchedule schedule(song);
    schedule.ReactEvery(NearestTempo(0.02));
    EXPECT_EQ(schedule.ReactionTempo(), (Tempo{500, 6}));
    size_t songTicks = 0, reactionTicks = 0, both = 0;
    for (uint64_t number = 0; schedule.Next().due <= 0.5 + kSameMoment; ++number) {
        const Tick& tick = schedule.Next();
        SCOPED_TRACE(tick.due);
        EXPECT_EQ(tick.number, number);
        EXPECT_EQ(tick.songTick, std::fabs(std::remainder(tick.due, 0.125)) < 1e-9);
        EXPECT_EQ(tick.reacts, std::fabs(std::remainder(tick.due, 0.02)) < 1e-9);
        EXPECT_EQ(tick.row, tick.songTick ? songTicks % 3 : kNoRow);
        EXPECT_EQ(tick.seconds, tick.songTick ? 0.125 : 0.02);
        songTicks += tick.songTick;
        reactionTicks += tick.reacts;
        both += tick.songTick && tick.reacts;
        schedule.Pop();
    }
    EXPECT_EQ(songTicks, 5u);
    EXPECT_EQ(reactionTicks, 26u);
    EXPECT_EQ(both, 2u);
}

TEST(TickSchedule, AfterAStallTheSongGoesOnATickFromNow) {
    Song song = ThreeRowSong();
    TickSchedule schedule(song);
    schedule.Pop();
    schedule.GoOnFrom(0.75);  // five ticks late: the next row a tick from now, none skipped
    EXPECT_EQ(schedule.Next().row, 1u);
    EXPECT_EQ(schedule.Next().due, 0.875);
    schedule.Pop();
    EXPECT_EQ(schedule.Next().due, 1.0);
}

// The transport over a pipeline into nothing but the window's position.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
        Reset();
    }
    void Reset() {
        pipeline.reset();
        exchange.emplace(library.Description());
        pipeline.emplace(&song, 16, nullptr, reaction, *exchange, std::nullopt, TickSinks{});
    }
    uint64_t SongTicks() const { return exchange->Position().ticks; }

    host::MachineLibrary library;
    Song song = ThreeRowSong();
    react::Reaction reaction;
    std::optional<TickExchange> exchange;
    std::optional<TickPipeline> pipeline;
};

TEST_F(TransportTest, OnTheHostsClockALateCallerGoesOnFromNowWithoutABurst) {
    TickSchedule schedule(song);
    Transport transport(schedule, *pipeline);
    EXPECT_EQ(transport.Advance(0, Lateness::GoOnFromNow), 0.125);  // the first row at once
    EXPECT_EQ(transport.Advance(0.1, Lateness::GoOnFromNow), 0.125);  // not yet due: nothing played
    EXPECT_EQ(SongTicks(), 1u);
    EXPECT_EQ(transport.Advance(0.13, Lateness::GoOnFromNow), 0.25);
    EXPECT_EQ(transport.Advance(0.26, Lateness::GoOnFromNow), 0.375);  // a little late: the schedule holds
    EXPECT_EQ(transport.Advance(0.75, Lateness::GoOnFromNow), 0.875);  // far behind: a tick from now
    EXPECT_EQ(transport.Advance(0.75, Lateness::GoOnFromNow), 0.875);
    EXPECT_EQ(SongTicks(), 4u);
    EXPECT_EQ(exchange->Position().row, 0u);
}

TEST_F(TransportTest, FollowingASoundEveryTickKeepsItsMoment) {
    TickSchedule schedule(song);
    Transport transport(schedule, *pipeline);
    transport.Advance(0, Lateness::CatchUp);
    // Two and a half ticks late: the ticks missed come one per call until
    // the schedule is ahead of the clock again.
    EXPECT_EQ(transport.Advance(0.3, Lateness::CatchUp), 0.25);
    EXPECT_EQ(transport.Advance(0.3, Lateness::CatchUp), 0.375);
    EXPECT_EQ(transport.Advance(0.3, Lateness::CatchUp), 0.375);  // caught up: nothing more
    EXPECT_EQ(SongTicks(), 3u);
    EXPECT_TRUE(transport.PlayUntil(0.5));  // a render's frame: every tick due by it, at it included
    EXPECT_EQ(SongTicks(), 5u);
    EXPECT_TRUE(transport.PlayBefore(0.75));  // a bake's end: the ticks starting before it
    EXPECT_EQ(SongTicks(), 6u);
}

TEST_F(TransportTest, ARowIsWrittenIntoTheMachineAsTheHostWritesIt) {
    host::HostCallbacks callbacks;
    host::HostedMachine machine(library, callbacks);
    ASSERT_TRUE(machine.Created());
    machine.Init();
    machine.InitMachine();
    // The machine's Tick reads the GlobalValues block: check it just before each tick.
    const uint8_t* globals = *reinterpret_cast<uint8_t* const*>(static_cast<uint8_t*>(machine.Object()) +
                                                                host::kGlobalsOffset);
    SongRow full(16), sparse(16);
    for (int i = 0; i < 16; ++i) full[i] = i < 9 ? 1 : 0;
    sparse[1] = 0x1234;
    std::vector<std::vector<uint8_t>> blocks;
    for (const SongRow& songRow : {full, sparse}) {
        WriteRow(machine, songRow);
        blocks.emplace_back(globals, globals + 20);
        machine.Tick();
    }
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (std::vector<uint8_t>{1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    // Empty cells carry the no-value marks: 0xFF for bytes and switches, 0xFFFF for words.
    std::vector<uint8_t> marks(20, 0xFF);
    marks[1] = 0x34, marks[2] = 0x12;
    EXPECT_EQ(blocks[1], marks);
    machine.Delete();
}

// Frame K shows every tick due by K x 20 ms, a tick due at a frame's moment
// included, whatever the tempo.
TEST_F(TransportTest, EachFrameOfARenderFollowsTheTicksDueByItsMoment) {
    for (Tempo tempo : {Tempo{120, 4}, Tempo{126, 4}, Tempo{150, 4}, Tempo{500, 32}}) {
        song.tempo = tempo;
        song.rows.assign(7, SongRow(16));
        Reset();
        TickSchedule schedule(song);
        Transport transport(schedule, *pipeline);
        double tick = TickSeconds(tempo);
        for (uint64_t frame = 0; frame < 2000; ++frame) {
            transport.PlayUntil(FrameSeconds(frame));
            // Ticks due at or before the frame: due at 0, tick, 2 tick, ...
            uint64_t due = static_cast<uint64_t>(FrameSeconds(frame) / tick + 1e-6) + 1;
            ASSERT_EQ(SongTicks(), due) << tempo.beatsPerMinute << " frame " << frame;
        }
    }
}

}  // namespace
}  // namespace player
