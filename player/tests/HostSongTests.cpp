// Songs saved by the host: the three real songs in testdata/bmx, songs made
// from them with instances of this machine, and damaged and truncated copies.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "player/hostsong/HostPart.h"
#include "player/hostsong/HostSongList.h"
#include "player/hostsong/SongFile.h"
#include "player/song/SongWriter.h"
#include "player/tests/MachineColumns.h"
#include "testsupport/Files.h"
#include "testsupport/HostSongMaker.h"

namespace player {
namespace {

using namespace hostsong;

const std::string kSongs = GLINTWHEEL_BMX_DIR;

// Held in a static, so the layout is made once and the reference stays good for the whole run.
// With no built description the layout is empty.
const std::vector<Parameter>& OwnLayout() {
    static const std::vector<Parameter> layout =
        BuiltDescription() ? host::ParametersOf(*BuiltDescription()) : std::vector<Parameter>();
    return layout;
}

// The bytes go into the string by range, so zeros inside a song do not end it. A refusal stays in
// the result for the tests that expect one; OwnLayout goes along for songs that do not describe
// this machine.
ReadResult<HostSong> Read(const std::vector<uint8_t>& bytes) {
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    return ReadHostSong(file, OwnLayout());
}

HostSong ReadGood(const std::vector<uint8_t>& bytes) {
    ReadResult<HostSong> read = Read(bytes);
    EXPECT_TRUE(read.Ok()) << read.ErrorText();
    return *read.value;
}

std::vector<uint8_t> RealSong(const char* name) { return ReadFileBytes(kSongs + "/" + name); }

TEST(HostSongReader, ListsTheRealSongsAsSaved) {
    const std::string header =
        ": saved by \"Buzz 1.2 BETA Oct  5 2000 01:19:28\"\n";
    const std::string ers =
        "  \"ErsKick\": generator, library \"ErsKick\"\n"
        "  \"ErsSnare\": generator, library \"ErsSnare\"\n"
        "  \"ErsHihat\": generator, library \"ErsHihat\"\n";
    // The seconds follow from the tempo: a tick lasts 60 / (BPM x ticks per beat), so buzz1's 64
    // ticks at 125 and 8 take 64 x 0.06 = 3.840 s, and 32 ticks at 135 and 4 take 32 x 0.1111 =
    // 3.556 s. The file's byte FA in the last name is listed as the UTF-8 pair C3 BA.
    const std::pair<const char*, std::string> cases[] = {
        {"buzz1.bmx",
         "tempo: 125 BPM, 8 ticks per beat\n"
         "song end: tick 64, 3.840 s\n"
         "loop: ticks 0 to 64, 0.000 s to 3.840 s\n"
         "machines:\n"
         "  \"Master\": master\n"
         "  \"GoaKick\": generator, library \"Arguelles GoaKick\"\n"},
        {"buzz2.bmx",
         "tempo: 135 BPM, 4 ticks per beat\n"
         "song end: tick 32, 3.556 s\n"
         "loop: ticks 0 to 32, 0.000 s to 3.556 s\n"
         "machines:\n"
         "  \"Master\": master\n" + ers},
        {"buzz3.bmx",
         "tempo: 135 BPM, 4 ticks per beat\n"
         "song end: tick 32, 3.556 s\n"
         "loop: ticks 0 to 32, 0.000 s to 3.556 s\n"
         "machines:\n"
         "  \"Master\": master\n" + ers +
         "  \"Gur\xC3\xBA 2 \": generator, library \"Arguelles Guru 2\"\n"},
    };
    for (const auto& [name, listed] : cases) {
        HostSong song = ReadGood(RealSong(name));
        EXPECT_EQ(ListHostSong(song, name), name + header + listed);
        EXPECT_TRUE(song.notes.empty()) << song.notes[0];
    }
}

TEST(HostSongReader, ReadsTheRealSongsLayoutsStatesPatternsAndSequence) {
    HostSong song = ReadGood(RealSong("buzz3.bmx"));
    ASSERT_EQ(song.machines.size(), 5u);
    const SongMachine& guru = song.machines[4];
    EXPECT_EQ(guru.name, "Gur\xFA 2 ");
    ASSERT_EQ(guru.globals.size(), 17u);
    EXPECT_EQ(guru.globals[4].name, "Hi Volume");
    EXPECT_EQ(guru.globals[4].noValue, 32777);
    EXPECT_EQ(guru.globals[16].type, kNoteType);
    EXPECT_EQ(guru.savedGlobals, (std::vector<int32_t>{0x01FF, 0x019A, 0x0107, 0x20, 0x404F, 0x142D, 0x15, 0x01,
                                                       0x0001, 0x10, 0x01, 0x33, 0x5A, 0x00, 0x1A, 0x0F, 0x41}));
    const SongMachine& hihat = song.machines[3];
    EXPECT_TRUE(hihat.globals.empty());
    ASSERT_EQ(hihat.trackParameters.size(), 8u);
    EXPECT_EQ(hihat.trackParameters[0].name, "NoiseType");
    EXPECT_EQ(hihat.trackParameters[0].type, kSwitchType);
    EXPECT_EQ(song.machines[0].inputs, (std::vector<size_t>{1, 2, 3, 4}));
    EXPECT_EQ(song.machines[0].savedGlobals, (std::vector<int32_t>{0x0170, 135, 4}));
    ASSERT_EQ(hihat.patterns.size(), 2u);
    EXPECT_EQ(hihat.patterns[1].name, "01");
    EXPECT_EQ(hihat.patterns[1].rows, 16u);
    // Pattern cells row by row: the note on rows 0, 2, 4, 8, 10 and 12.
    const std::vector<int32_t>& cells = guru.patterns[0].globalCells;
    // Cells lie row after row, 17 to a row for the 17 globals, so the note, parameter 16, of row 4
    // is at 4 x 17 + 16 = 84, where 0x41 is expected. The size is asserted first because the loop
    // reads up to 15 x 17 + 16 = 271, the last of 272 cells.
    ASSERT_EQ(cells.size(), 16u * 17);
    std::vector<int32_t> notes;
    for (size_t row = 0; row < 16; ++row) notes.push_back(cells[row * 17 + 16]);
    EXPECT_EQ(notes, (std::vector<int32_t>{0x31, 0, 0x31, 0, 0x41, 0, 0, 0, 0x31, 0, 0x41, 0, 0x41, 0, 0, 0}));
    ASSERT_EQ(song.sequence.size(), 4u);
    EXPECT_EQ(song.sequence[3].machine, 4u);
    ASSERT_EQ(song.sequence[3].events.size(), 2u);
    EXPECT_EQ(song.sequence[3].events[1].tick, 16u);
    // A code of 0x10 or more is 0x10 plus the index of the pattern to play: machine 4 plays its
    // pattern 0 at tick 16, while the first track goes on to pattern 1.
    EXPECT_EQ(song.sequence[3].events[1].code, 0x10u);
    EXPECT_EQ(song.sequence[0].events[1].code, 0x11u);
}

// A real machine's part, with its own parameters for columns.
Song PartWithOwnColumns(const HostSong& song, size_t machine) {
    std::vector<SongColumn> columns = song.machines[machine].globals;
    // Works on a copy of the layout, with each maximum raised to FFFF so that PartOf, which drops
    // values above a column's maximum, keeps the song's values as they are.
    for (SongColumn& column : columns) column.maxValue = 0xFFFF;
    ReadResult<Song> part = PartOf(song, machine, columns);
    EXPECT_TRUE(part.Ok()) << part.ErrorText();
    return *part.value;
}

std::vector<size_t> TicksWith(const Song& song, size_t column, int32_t value) {
    std::vector<size_t> ticks;
    for (size_t tick = 0; tick < song.rows.size(); ++tick) {
        if (song.rows[tick][column] == value) ticks.push_back(tick);
    }
    return ticks;
}

TEST(HostSongPart, RealMachinesGetTheirRowsTickByTick) {
    Song guru = PartWithOwnColumns(ReadGood(RealSong("buzz3.bmx")), 4);
    ASSERT_EQ(guru.rows.size(), 32u);
    EXPECT_EQ(TicksWith(guru, 16, 0x31), (std::vector<size_t>{0, 2, 8, 16, 18, 24}));
    EXPECT_EQ(TicksWith(guru, 16, 0x41), (std::vector<size_t>{4, 10, 12, 20, 26, 28}));
    EXPECT_EQ(guru.rows[0][0], 0x01FF) << "the saved values on the first tick";
    EXPECT_EQ(guru.rows[1][0], std::nullopt);
    EXPECT_EQ(guru.tempo, (Tempo{135, 4}));

    Song kick = PartWithOwnColumns(ReadGood(RealSong("buzz1.bmx")), 1);
    std::vector<size_t> triggers;
    for (size_t tick = 0; tick < kick.rows.size(); ++tick) {
        if (kick.rows[tick][0]) triggers.push_back(tick);
    }
    EXPECT_EQ(triggers, (std::vector<size_t>{0, 8, 16, 24, 30, 32, 40, 48, 56, 62}));
    EXPECT_EQ(kick.rows[0][1], 0x40) << "row 0's own Tone";
    EXPECT_EQ(kick.rows[16][1], std::nullopt);
    EXPECT_EQ(kick.loopStart, 0u);
    EXPECT_EQ(LoopEnd(kick), 64u);
}

// Parameter indexes of this machine.
enum { kMode = 0, kParam1 = 1, kParam5 = 5, kTrigger1 = 9, kTrigger2 = 10, kRed = 13, kGreen = 14 };

std::vector<uint8_t> Row(std::initializer_list<std::pair<int, int>> cells) { return GlintwheelRow(cells, OwnLayout()); }

// Two patterns: A of 4 rows, B of 8 whose Param5 counts 10 to 17.
MadeInstance Instance(const std::string& name) {
    MadeInstance instance;
    instance.name = name;
    // Trigger2 is saved as 1 so that the tests can see a switch left out when the saved values are
    // restored. The saved Mode 5 differs from the 1 of pattern A, so a row tells which of them set
    // it.
    instance.saved = Row({{kMode, 5}, {kParam1, 0x100}, {kParam5, 7}, {kTrigger2, 1}, {kRed, 0x40}});
    // Each row of A sets a different column, and each row of B a different value, so one tick of a
    // part tells which pattern row played there: Param1 0x1234 is A's row 1, Param5 0x13 is B's
    // row 3.
    MadePattern a{"A", {Row({{kMode, 1}}), Row({{kParam1, 0x1234}}), Row({{kTrigger1, 1}}), Row({{kRed, 0x20}})}};
    MadePattern b{"B", {}};
    for (int i = 0; i < 8; ++i) b.rows.push_back(Row({{kParam5, 0x10 + i}}));
    instance.patterns = {a, b};
    return instance;
}

// buzz1 with "Glint" playing A and B with every kind of event, and "Glint 2".
SongAdditions TwoInstances() {
    MadeInstance glint = Instance("Glint");
    // Events are pairs of tick and code. Code 0 mutes, 1 is a break, and 0x10 plus an index plays
    // a pattern: 0x11 is B, 0x91 is B with the loop mark 0x80 added, and 0x17 names pattern 7,
    // which the instance does not have. The second track starts A at 5, so that both tracks have a
    // row at ticks 5 and 8.
    glint.tracks = {
        {{0, 0x10}, {2, 0x11}, {6, 0}, {8, 0x10}, {10, 1}, {12, 5}, {14, 0x91}, {20, 0x17}},
        {{5, 0x10}},
    };
    SongAdditions additions;
    additions.instances = {glint, Instance("Glint 2")};
    additions.songEnd = 24;
    additions.loopStart = 8;
    additions.loopEnd = 16;
    return additions;
}

SongRow Cells(std::initializer_list<std::pair<int, int32_t>> cells) {
    SongRow row(16);
    for (auto [column, value] : cells) row[column] = value;
    return row;
}

// The instance is chosen first and its rows laid out second; a refused choice is passed on with
// its errors and without a song. Notes about the choice go before those about the rows, an order
// the tests compare. An empty name leaves the choice to ChooseInstance.
ReadResult<Song> Part(const HostSong& song, const std::string& name) {
    ReadResult<size_t> chosen = ChooseInstance(song, name);
    if (!chosen.Ok()) return {std::nullopt, chosen.errors, chosen.notes};
    ReadResult<Song> played = PartOf(song, *chosen.value, MachineColumns());
    played.notes.insert(played.notes.begin(), chosen.notes.begin(), chosen.notes.end());
    return played;
}

TEST(HostSongPart, PlaysTheInstancesPatternsInItsSequence) {
    HostSong song = ReadGood(AddToSong(RealSong("buzz1.bmx"), TwoInstances(), OwnLayout()));
    ReadResult<Song> part = Part(song, "");
    ASSERT_TRUE(part.Ok()) << part.ErrorText();
    // The rows start out empty, so ticks not set below must stay so: 10 to 13, as the break at 10
    // ends A after two rows, and 22 and 23, as B from 14 has its last row at 21.
    std::vector<SongRow> expected(24, SongRow(16));
    // The saved values where tick 0 has no cell of its own; a switch's is not restored.
    expected[0] = Cells({{kMode, 1}, {kParam1, 0x100}, {kParam5, 7}, {kRed, 0x40}});
    expected[1] = Cells({{kParam1, 0x1234}});
    for (int tick = 2; tick < 6; ++tick) expected[tick] = Cells({{kParam5, 0x10 + tick - 2}});  // B cuts A short
    expected[5][kMode] = 1;  // the second track's A from tick 5 on, over the mute at 6
    expected[6] = Cells({{kParam1, 0x1234}});
    expected[7] = Cells({{kTrigger1, 1}});
    expected[8] = Cells({{kMode, 1}, {kRed, 0x20}});  // both tracks; the later track's cell last
    expected[9] = Cells({{kParam1, 0x1234}});
    // A break at 10; code 5 at 12 means nothing; B from 14 despite its loop mark, past the
    // missing pattern at 20 to its end.
    for (int tick = 14; tick < 22; ++tick) expected[tick] = Cells({{kParam5, 0x10 + tick - 14}});
    ASSERT_EQ(part.value->rows.size(), expected.size());
    for (size_t tick = 0; tick < expected.size(); ++tick) EXPECT_EQ(part.value->rows[tick], expected[tick]) << tick;
    EXPECT_EQ(part.value->tempo, (Tempo{125, 8}));
    EXPECT_TRUE(part.value->tempoChanges.empty());
    EXPECT_EQ(part.value->loopStart, 8u);
    EXPECT_EQ(part.value->loopEnd, 16u);
    const std::vector<std::string> notes = {
        "sequence events marked \"loop\" are played as plain events",
        "playing \"Glint\"; the song's other Glintwheels are \"Glint 2\" (choose one with --machine NAME)",
        "sequence code 5 has no known meaning: skipped (first at tick 12 of \"Glint\")",
        "the sequence of \"Glint\" plays pattern 7, but the machine has 2: skipped",
    };
    std::vector<std::string> all = song.notes;
    all.insert(all.end(), part.notes.begin(), part.notes.end());
    EXPECT_EQ(all, notes);
}

TEST(HostSongPart, ChoosesAnInstanceByName) {
    HostSong song = ReadGood(AddToSong(RealSong("buzz1.bmx"), TwoInstances(), OwnLayout()));
    ReadResult<Song> second = Part(song, "Glint 2");
    ASSERT_TRUE(second.Ok()) << second.ErrorText();
    EXPECT_TRUE(second.notes.empty()) << second.notes[0];
    // No sequence: only the saved values on the first tick.
    EXPECT_EQ(second.value->rows[0], Cells({{kMode, 5}, {kParam1, 0x100}, {kParam5, 7}, {kRed, 0x40}}));
    for (size_t tick = 1; tick < second.value->rows.size(); ++tick) EXPECT_EQ(second.value->rows[tick], SongRow(16));

    EXPECT_EQ(Part(song, "Glint 3").ErrorText(),
              "the song has no Glintwheel named \"Glint 3\"; its Glintwheels are \"Glint\", \"Glint 2\"");
    EXPECT_EQ(Part(song, "glint").ErrorText().rfind("the song has no Glintwheel named \"glint\"", 0), 0u)
        << "names are compared byte for byte";
    EXPECT_EQ(Part(ReadGood(RealSong("buzz3.bmx")), "").ErrorText(),
              "the song holds no Glintwheel machine; its machines are \"Master\" (master), \"ErsKick\" (library "
              "\"ErsKick\"), \"ErsSnare\" (library \"ErsSnare\"), \"ErsHihat\" (library \"ErsHihat\"), "
              "\"Gur\xC3\xBA 2 \" (library \"Arguelles Guru 2\")");

    SongAdditions shouted;
    // The literal is split because a hex escape takes in as many hex digits as follow, and the c
    // of "ck" is one.
    shouted.instances = {Instance("Gl\xFC" "ck")};
    // The library name in capitals still counts as this machine; unlike the instance's name it is
    // matched without regard to case.
    shouted.instances[0].library = "GLINTWHEEL";
    HostSong loud = ReadGood(AddToSong(RealSong("buzz2.bmx"), shouted, OwnLayout()));
    EXPECT_TRUE(Part(loud, "Gl\xFC" "ck").Ok()) << "the file's own bytes";
    EXPECT_TRUE(Part(loud, "Gl\xC3\xBC" "ck").Ok()) << "or their UTF-8 text";
}

TEST(HostSongPart, ListsTheInstancesPatternsAndSequence) {
    HostSong song = ReadGood(AddToSong(RealSong("buzz1.bmx"), TwoInstances(), OwnLayout()));
    std::string listed = ListHostSong(song, "made.bmx");
    EXPECT_NE(listed.find("song end: tick 24, 1.440 s\n"
                          "loop: ticks 8 to 16, 0.480 s to 0.960 s\n"),
              std::string::npos)
        << listed;
    // The sequence is listed as saved, not as played: the mute, the break, the unknown code and
    // the missing pattern appear with their ticks, and the loop-marked event at 14 is shown as a
    // plain "B".
    EXPECT_NE(listed.find("  \"Glint\": generator, library \"Glintwheel\"\n"
                          "    patterns: \"A\" (4 rows), \"B\" (8 rows)\n"
                          "    sequence 1: 0 \"A\", 2 \"B\", 6 mute, 8 \"A\", 10 break, 12 code 5, 14 \"B\", "
                          "20 pattern 7 (missing)\n"
                          "    sequence 2: 5 \"A\"\n"
                          "  \"Glint 2\": generator, library \"Glintwheel\"\n"
                          "    patterns: \"A\" (4 rows), \"B\" (8 rows)\n"
                          "    sequence: none\n"),
              std::string::npos)
        << listed;
}

TEST(HostSongPart, KeepsTheHostsHiddenMachinesOutOfTheList) {
    SongAdditions additions = TwoInstances();
    additions.instances.push_back(Instance("\x01pattern data"));
    additions.instances.back().library = "Pattern XP";
    HostSong song = ReadGood(AddToSong(RealSong("buzz1.bmx"), additions, OwnLayout()));
    EXPECT_EQ(song.notes.front(), "the song has machines a later host keeps for itself; it may not play as written");
    std::string listed = ListHostSong(song, "hidden.bmx");
    EXPECT_NE(listed.find("    sequence: none\n  (a machine the host keeps for itself)\n"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("pattern data"), std::string::npos) << listed;
}

TEST(HostSongPart, ConvertsToTheSameSongInThePlayersFormat) {
    HostSong song = ReadGood(AddToSong(RealSong("buzz1.bmx"), TwoInstances(), OwnLayout()));
    ReadResult<Song> part = Part(song, "");
    ASSERT_TRUE(part.Ok()) << part.ErrorText();
    ScratchFile file("host-song-test.song");
    std::string error;
    ASSERT_TRUE(WriteSong(file.path, {}, *part.value, MachineColumns(), {"converted"}, error)) << error;
    ReadResult<Song> converted = LoadSong(file.path, MachineColumns());
    ASSERT_TRUE(converted.Ok()) << converted.errors[0].Text();
    EXPECT_EQ(converted.value->tempo, part.value->tempo);
    EXPECT_EQ(converted.value->rows, part.value->rows);
}

TEST(HostSongPart, FollowsTheMastersTempoChanges) {
    // buzz2's master has three inputs, so its patterns carry wire rows.
    for (bool sourceWords : {true, false}) {
        SCOPED_TRACE(sourceWords ? "wire rows with their source" : "wire rows without a source");
        SongAdditions additions;
        additions.instances = {Instance("Glint")};
        additions.instances[0].tracks = {{{0, 0x11}}};
        // MasterRow takes BPM and ticks per beat, with -1 for a value the row does not set. Such a
        // value keeps what was in force: 140 alone at tick 8 gives 140 and 4.
        additions.masterPatterns = {{"faster", {MasterRow(140, -1), MasterRow(-1, -1), MasterRow(-1, 8)}},
                                    {"back", {MasterRow(135, 4)}}};
        // "faster" runs over ticks 8 to 10, and "back" comes in at 9 from the other track. So the
        // tempo is 140/4 at 8, 135/4 at 9, 135/8 at 10, where the third row sets only the ticks
        // per beat, and 135/4 at 20.
        additions.masterTracks = {{{8, 0x10}, {20, 0x11}}, {{9, 0x11}}};
        additions.wireSourceWords = sourceWords;
        HostSong song = ReadGood(AddToSong(RealSong("buzz2.bmx"), additions, OwnLayout()));
        ReadResult<Song> part = Part(song, "");
        ASSERT_TRUE(part.Ok()) << part.ErrorText();
        EXPECT_EQ(part.value->tempo, (Tempo{135, 4}));
        // At 9 the second track's "back" holds the tempo; at 10 the first track's TPB 8.
        EXPECT_EQ(part.value->tempoChanges,
                  (std::vector<TempoChange>{{8, {140, 4}}, {9, {135, 4}}, {10, {135, 8}}, {20, {135, 4}}}));
        EXPECT_EQ(part.value->rows.size(), 32u);
        EXPECT_EQ(song.notes.size(), sourceWords ? 0u : 1u);
        std::string listed = ListHostSong(song, "tempo.bmx");
        // Each tick is timed at the tempo in force: 8 ticks of 0.1111 s make 0.889 s, then one of
        // 0.1071 s at 140/4 and one of 0.1111 s at 135/4 bring tick 10 to 1.107 s.
        EXPECT_NE(listed.find("tempo change: tick 8, 0.889 s: 140 BPM, 4 ticks per beat\n"), std::string::npos)
            << listed;
        EXPECT_NE(listed.find("tempo change: tick 10, 1.107 s: 135 BPM, 8 ticks per beat\n"), std::string::npos)
            << listed;
    }
}

// The master's tempo is followed over the tempo unit's whole range, and only over it.
TEST(HostSongPart, FollowsTheMastersTempoOverTheTempoRange) {
    SongAdditions additions;
    additions.instances = {Instance("Glint")};
    additions.instances[0].tracks = {{{0, 0x10}}};
    // The five rows fall on ticks 4 to 8. Those at 4 and 6 sit exactly on the limits and must be
    // taken; those at 5, 7 and 8 are one past a limit, so they add no change and the tempo before
    // them holds.
    additions.masterPatterns = {{"edges",
                                 {MasterRow(kMaxBeatsPerMinute, kMaxTicksPerBeat),
                                  MasterRow(kMaxBeatsPerMinute + 1, -1),
                                  MasterRow(kMinBeatsPerMinute, kMinTicksPerBeat),
                                  MasterRow(kMinBeatsPerMinute - 1, -1), MasterRow(-1, kMaxTicksPerBeat + 1)}}};
    additions.masterTracks = {{{4, 0x10}}};
    HostSong song = ReadGood(AddToSong(RealSong("buzz2.bmx"), additions, OwnLayout()));
    ReadResult<Song> part = Part(song, "");
    ASSERT_TRUE(part.Ok()) << part.ErrorText();
    EXPECT_EQ(part.value->tempoChanges,
              (std::vector<TempoChange>{{4, {kMaxBeatsPerMinute, kMaxTicksPerBeat}},
                                        {6, {kMinBeatsPerMinute, kMinTicksPerBeat}}}));
    EXPECT_EQ(part.notes.size(), 3u) << "the values outside the range are ignored, each in a note";
}

TEST(SongFile, TellsTheKindsApartByTheirMarkWhateverTheirName) {
    // The names are crossed: the player's own text goes into a .bmx file and the host's song into
    // a .song file, so a loader that went by the extension would fail on both.
    ScratchFile own("host-song-test.bmx"), host("host-song-test.song");
    std::ofstream(own.path, std::ios::binary) << "tempo 120 4\n01\n";
    WriteFileBytes(host.path, AddToSong(RealSong("buzz1.bmx"), TwoInstances(), OwnLayout()));
    ReadResult<Song> ownLoad = LoadSongFile(own.path, "", *BuiltDescription());
    ASSERT_TRUE(ownLoad.Ok()) << ownLoad.errors[0].Text();
    EXPECT_EQ(ownLoad.value->rows.size(), 1u);
    ReadResult<Song> hostLoad = LoadSongFile(host.path, "Glint 2", *BuiltDescription());
    ASSERT_TRUE(hostLoad.Ok()) << hostLoad.errors[0].Text();
    EXPECT_EQ(hostLoad.value->rows.size(), 24u);
    EXPECT_EQ(hostLoad.value->rows[0][kMode], 5);
    EXPECT_EQ(hostLoad.value->instance, "Glint 2");  // the window's title names it
    EXPECT_EQ(ownLoad.value->instance, "");
    // Each refusal opens with the path. A machine name given for a song in the player's own format
    // is an error and is not ignored; a name the host's song lacks is answered with the names it
    // has.
    const std::pair<ReadResult<Song>, const char*> refused[] = {
        {LoadSongFile(own.path, "Glint", *BuiltDescription()),
         "host-song-test.bmx: --machine chooses a machine of a song saved by the host; this is not one"},
        {LoadSongFile(host.path, "Glint 3", *BuiltDescription()),
         "host-song-test.song: the song has no Glintwheel named \"Glint 3\"; its Glintwheels are \"Glint\", "
         "\"Glint 2\""},
    };
    for (const auto& [load, error] : refused) {
        ASSERT_EQ(load.errors.size(), 1u);
        EXPECT_EQ(load.errors[0].Text(), error);
    }
}

TEST(HostSongPart, ReadsTracksWithoutEventsEitherWayAndEventsInAnyOrder) {
    for (bool widths : {true, false}) {
        SCOPED_TRACE(widths ? "empty tracks with widths" : "empty tracks without widths");
        SongAdditions additions = TwoInstances();
        additions.emptyTrackWidths = widths;
        // The reader must get past an empty track put first by its exact size, or the tracks after
        // it would be read from the wrong place. Tick 7 still expects row 2 of the A that starts
        // at 5.
        additions.instances[0].tracks.insert(additions.instances[0].tracks.begin(), MadeTrack{});
        // Saved out of order, the events still play by tick: A's rows 0 and 1 at 1 and 2, then B
        // from 3 with its last row, 0x17, at 10.
        additions.instances[1].tracks = {{}, {{3, 0x11}, {1, 0x10}}, {}};  // B at 3 cuts A, which starts at 1
        HostSong song = ReadGood(AddToSong(RealSong("buzz1.bmx"), additions, OwnLayout()));
        ReadResult<Song> first = Part(song, "Glint");
        EXPECT_EQ(first.value->rows[7], Cells({{kTrigger1, 1}}));
        ReadResult<Song> second = Part(song, "Glint 2");
        ASSERT_TRUE(second.Ok()) << second.ErrorText();
        EXPECT_EQ(second.value->rows[1], Cells({{kMode, 1}}));
        EXPECT_EQ(second.value->rows[2], Cells({{kParam1, 0x1234}}));
        EXPECT_EQ(second.value->rows[3], Cells({{kParam5, 0x10}}));
        EXPECT_EQ(second.value->rows[10], Cells({{kParam5, 0x17}}));
    }
}

TEST(HostSongPart, DropsParametersAndValuesTheMachineCannotTake) {
    // The song is made with this layout, while PartOf is given the machine's present columns.
    // Parameters are matched by name, so the renamed one finds no column.
    std::vector<Parameter> older = OwnLayout();
    older[15].name = "Bleu";    // a parameter the machine does not have
    older[0].noValue = 0x80;    // a song whose Mode has another no-value
    SongAdditions additions;
    MadeInstance glint;
    glint.name = "Glint";
    glint.saved = GlintwheelRow({{0, 0x80}, {15, 0x10}}, older);
    // Row 0 has nothing the machine takes: 2 is above Trigger1's maximum 1, FF is above Mode's FE,
    // and "Bleu" has no column. Row 1's Mode 3 passes, which shows that a bad value is dropped
    // alone and not its whole parameter.
    glint.patterns = {{"p", {GlintwheelRow({{9, 2}, {15, 0x20}, {0, 0xFF}}, older), GlintwheelRow({{0, 3}}, older)}}};
    glint.tracks = {{{0, 0x10}}};
    additions.instances = {glint};
    ReadResult<Song> part = Part(ReadGood(AddToSong(RealSong("buzz1.bmx"), additions, older)), "");
    ASSERT_TRUE(part.Ok()) << part.ErrorText();
    EXPECT_EQ(part.value->rows[0], SongRow(16)) << "0x80 is the song's no-value for Mode, FF too much, 2 no trigger";
    EXPECT_EQ(part.value->rows[1], Cells({{kMode, 3}}));
    EXPECT_EQ(part.notes, (std::vector<std::string>{
                              "the song's parameter \"Bleu\" of \"Glint\" is not one of the machine's: dropped",
                              "\"Glint\"'s Mode value FF at tick 0 is above its maximum FE: dropped",
                              "\"Glint\"'s Trigger1 value 2 at tick 0 is above its maximum 1: dropped",
                          }));
}

TEST(HostSongPart, RefusesASequenceThatReplaysTooMuch) {
    SongAdditions additions;
    MadeInstance glint;
    glint.name = "Glint";
    glint.saved = Row({});
    glint.patterns = {{"long", std::vector<std::vector<uint8_t>>(65535, Row({{kMode, 1}}))}};
    // 130 x 65535 is 8519550 rows, over the limit of 8388608; 128 tracks, 8388480 rows, would
    // still fit under it. The pattern's rows count once for each track that plays them, so the
    // work grows with the tracks although the pattern is saved once.
    glint.tracks.assign(130, MadeTrack{{0, 0x10}});  // 130 tracks replaying 65535 rows
    additions.instances = {glint};
    additions.songEnd = kMostTicks;
    HostSong song = ReadGood(AddToSong(RealSong("buzz1.bmx"), additions, OwnLayout()));
    EXPECT_EQ(Part(song, "").ErrorText(), "the sequence of \"Glint\" plays more than 8388608 pattern rows");
    // Cut to two tracks of Glint, the same song asks for 131070 rows and is played: it is the
    // replaying that is refused, not the length of the pattern.
    song.sequence.resize(3);  // GoaKick's track and two of Glint's
    EXPECT_TRUE(Part(song, "").Ok());
}

TEST(HostSongPart, PlaysAnInstanceWithMachinesWiredIntoIt) {
    for (bool sourceWords : {true, false}) {
        SCOPED_TRACE(sourceWords ? "wire rows with their source" : "wire rows without a source");
        SongAdditions additions = TwoInstances();
        // The machine indexes are 0 Master, 1 GoaKick, 2 Glint and 3 "Glint 2". An instance with
        // inputs has wire rows in its patterns, as the master has, and the reader must step over
        // them to find the parameters' cells.
        additions.instances[0].inputs = {1};  // GoaKick into Glint, and Glint into Glint 2
        additions.instances[1].inputs = {2, 1};
        additions.wireSourceWords = sourceWords;
        HostSong song = ReadGood(AddToSong(RealSong("buzz1.bmx"), additions, OwnLayout()));
        EXPECT_EQ(song.machines[3].inputs, (std::vector<size_t>{2, 1}));
        ReadResult<Song> part = Part(song, "");
        ASSERT_TRUE(part.Ok()) << part.ErrorText();
        EXPECT_EQ(part.value->rows[7], Cells({{kTrigger1, 1}}));
        EXPECT_EQ(part.value->rows[21], Cells({{kParam5, 0x17}}));
    }
}

TEST(HostSongReader, UsesTheMachinesOwnLayoutWhereTheSongGivesNone) {
    SongAdditions undescribed = TwoInstances();
    // The song leaves this machine undescribed, so the layout handed to ReadHostSong is used, and
    // tick 7 comes out as it does for a described one.
    undescribed.describeInstances = false;
    HostSong song = ReadGood(AddToSong(RealSong("buzz1.bmx"), undescribed, OwnLayout()));
    ReadResult<Song> part = Part(song, "");
    ASSERT_TRUE(part.Ok()) << part.ErrorText();
    EXPECT_EQ(part.value->rows[7], Cells({{kTrigger1, 1}}));

    SongAdditions noLayouts = TwoInstances();
    // With the other machines' layouts gone too, reading stops at GoaKick: its library is not this
    // machine, so the layout handed in cannot serve, and without one the size of its state is
    // unknown.
    noLayouts.dropLayouts = true;
    ReadResult<HostSong> read = Read(AddToSong(RealSong("buzz1.bmx"), noLayouts, OwnLayout()));
    EXPECT_EQ(read.ErrorText(),
              "section MACH, byte 487: the song does not describe the parameters of machine \"GoaKick\" (library "
              "\"Arguelles GoaKick\"), so its state and patterns cannot be walked");
}

// Where an error is told: "header" or "section NAME", and the byte.
const std::regex kErrorPlace("(header|section [A-Z]{4}), byte ([0-9]+): .+");

TEST(HostSongReader, RefusesEveryTruncationOfEachSong) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> songs;
    for (const char* name : {"buzz1.bmx", "buzz2.bmx", "buzz3.bmx"}) songs.push_back({name, RealSong(name)});
    SongAdditions tempo = TwoInstances();
    tempo.masterPatterns = {{"t", {MasterRow(140, 8)}}};
    tempo.masterTracks = {{{4, 0x10}}};
    songs.push_back({"made from buzz1.bmx", AddToSong(RealSong("buzz1.bmx"), tempo, OwnLayout())});
    for (const auto& [name, bytes] : songs) {
        ASSERT_TRUE(Read(bytes).Ok()) << name;
        for (size_t length = 0; length < bytes.size(); ++length) {
            std::string error = Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length)).ErrorText();
            std::smatch place;
            // The whole text must match, and a dot does not match a line break, so the error has
            // to be a single line. The string needs its name, as the groups in "place" point into
            // it; group 2 is the byte number.
            ASSERT_TRUE(std::regex_match(error, place, kErrorPlace))
                << name << " cut to " << length << " bytes: " << error;
            EXPECT_LE(std::stoul(place[2]), bytes.size()) << error;
        }
    }
}

struct Damage {
    size_t at;              // where in buzz3.bmx
    std::vector<uint8_t> bytes;  // written there
    const char* error;      // the start of the error
};

// A directory slot is a name, an offset and a size of 4 bytes each. MACH is slot 2, so its name is
// at 8 + 24 = 32 and its size at 40. PARA runs from 415 to 1745, which is 1330 bytes or 0x532; a
// size of 0x533 written over it leaves one byte over, told at 1745.
TEST(HostSongReader, RefusesDamagedSongsSayingWhereAndWhat) {
    // buzz3's sections: BVER at 380, PARA 415, MACH 1745, CONN 1978, PATT 2014, SEQU 3360; slot k at 8 + 12k.
    const Damage cases[] = {
        {0, {'b'}, "header, byte 4: the file does not start with \"Buzz\""},
        {8 + 2 * 12, {'M', 'A', 'C', 'X'}, "header, byte 8: the section directory names no MACH section"},
        {8 + 2 * 12 + 8, {0xFF, 0xFF}, "header, byte 32: section \"MACH\" (byte 1745, 65535 bytes) runs past the end"},
        {8 + 1 * 12 + 8, {0x33, 0x05}, "section PARA, byte 1745: 1 bytes left over after the machine layouts"},
        {414, {'x'}, "section BVER, byte 380: the version text has no terminating zero before the section's end"},
        {441, {9}, "section PARA, byte 442: parameter 0 of \"Master\" has type 9, not one of"},
        {415, {0xFF, 0xFF, 0xFF, 0x0F}, "section PARA, byte 419: machine layouts: 268435455 of at least 10 bytes"},
        {1745, {0xFF, 0xFF}, "section MACH, byte 1747: machines: 65535 of at least 18 bytes each, more than the"},
        {1754, {3}, "section MACH, byte 1755: \"Master\" has type 3, not master, generator or effect"},
        {1980, {9}, "section CONN, byte 1984: wire 0 names machine 9, but the song has 5"},
        {2025, {0xFF, 0xFF}, "section PATT, byte 2027: pattern \"00\" of \"ErsKick\" has 65535 rows"},
        {3374, {9}, "section SEQU, byte 3376: sequence track 0 names machine 9, but the song has 5"},
        {3380, {3}, "section SEQU, byte 3382: sequence track 0 gives a width of 3 bytes, not 1, 2 or 4"},
        {3376, {0xFF, 0xFF}, "section SEQU, byte 3382: the events of sequence track 0: 65535 of at least 2 bytes"},
    };
    // The byte told is where reading had got to, not always the damaged one: the type at 1754 is
    // refused at 1755, but a track's event count at 3376 only at 3382, after its 4 bytes and the
    // two widths at 3380 and 3381. Numbers are saved low byte first, so FF FF FF 0F reads as
    // 268435455.
    const std::vector<uint8_t> original = RealSong("buzz3.bmx");
    for (const Damage& damage : cases) {
        std::vector<uint8_t> bytes = original;
        // Written over the song in place, so its length and the sections' positions stay as they
        // were and only the bytes aimed at are wrong.
        std::copy(damage.bytes.begin(), damage.bytes.end(), bytes.begin() + damage.at);
        ReadResult<HostSong> read = Read(bytes);
        EXPECT_EQ(read.ErrorText().substr(0, std::strlen(damage.error)), damage.error) << read.ErrorText();
    }
}

}  // namespace
}  // namespace player
