/*
 * Feeds song texts to ParseSong and checks both sides of its result: rows, tempo and tempo changes
 * from a good text, exact error wording and position from a bad one. MachineColumns supplies the
 * 16 columns that decide how many digits each cell may have and how high it may go, so cells are
 * named here by column index. Parsed songs then go on to TickSeconds, TempoAt, ModeSpans and
 * SceneTour. The tests at the end read through LoadSong with relative paths, so they depend on the
 * working folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "player/song/Song.h"
#include "player/tests/MachineColumns.h"

namespace player {
namespace {

// An empty cell in a form EXPECT_EQ can compare with a row's cell; it is not equal to a cell that
// holds 0.
std::optional<int32_t> None() { return std::nullopt; }

// The highest value stays one below all ones, FE for two digits and FFFE for four, because FF and
// FFFF mark an empty cell when a row is written to the machine. The tests below rely on these
// positions: Mode at 0, Param1 at 1, Trigger1 at 9, Blue at 15.
TEST(SongColumns, FollowTheDescription) {
    const std::vector<SongColumn>& columns = MachineColumns();
    ASSERT_EQ(columns.size(), 16u);
    EXPECT_EQ(columns[0].name, "Mode");
    EXPECT_EQ(columns[0].Digits(), 2);
    EXPECT_EQ(columns[0].Highest(), 0xFE);
    EXPECT_EQ(columns[1].Digits(), 4);
    EXPECT_EQ(columns[1].Highest(), 0xFFFE);
    EXPECT_EQ(columns[9].name, "Trigger1");
    EXPECT_EQ(columns[9].Digits(), 1);
    EXPECT_EQ(columns[9].Highest(), 1);
    EXPECT_EQ(columns[15].name, "Blue");
}

TEST(SongParser, TempoAndTickLength) {
    ReadResult<Song> parse = ParseSong("tempo 125 4\n01\n", "t.song", MachineColumns());
    ASSERT_TRUE(parse.Ok()) << parse.errors[0].Text();
    EXPECT_EQ(parse.value->tempo.beatsPerMinute, 125);
    EXPECT_EQ(parse.value->tempo.ticksPerBeat, 4);
    // 125 beats of 4 ticks make 500 ticks a minute, and 60 s / 500 is 0.12 s.
    EXPECT_DOUBLE_EQ(TickSeconds(parse.value->tempo), 0.12);
}

// One row line without its tempo line, which the test puts in front, and the cells it must give.
struct GoodRow {
    const char* line;
    // Cells by column index; every other column is empty.
    std::vector<std::pair<int, int32_t>> cells;
};

TEST(SongParser, ATempoLineBetweenRowsChangesTheTempoFromTheNextRow) {
    ReadResult<Song> parse = ParseSong("tempo 120 4\n01\n02\ntempo 90 8  # slower\n03\ntempo 90 8\n# same again\n"
                                "04\ntempo 512 32\n05\n",
                                "t.song", MachineColumns());
    ASSERT_TRUE(parse.Ok()) << parse.errors[0].Text();
    ASSERT_EQ(parse.value->rows.size(), 5u);
    // Changes are kept by row index from 0: "tempo 90 8" follows rows 0 and 1, so it is stored at
    // row 2, and "tempo 512 32" at row 4. The opening tempo stays in `tempo` and is not listed as
    // a change.
    EXPECT_EQ(parse.value->tempo, (Tempo{120, 4}));
    // A tempo line that repeats the tempo in force is no change.
    EXPECT_EQ(parse.value->tempoChanges, (std::vector<TempoChange>{{2, {90, 8}}, {4, {512, 32}}}));
    // Six entries for five rows: asking one past the last row still gives the tempo last in force.
    const Tempo expected[] = {{120, 4}, {120, 4}, {90, 8}, {90, 8}, {512, 32}, {512, 32}};
    for (size_t row = 0; row < 6; ++row) EXPECT_EQ(TempoAt(*parse.value, row), expected[row]) << row;
}

TEST(SongParser, GoodRows) {
    // A line may stop early, and the columns left over are empty. Leading zeros are optional,
    // digits may be in either case, and any run of dots up to the column's width is an empty cell.
    // "0000" is a value of 0, and a lone "." still makes a row.
    const GoodRow cases[] = {
        {"01", {{0, 1}}},
        {"1 2 3 4 5 6 7 8 9 1 0 1 0 a b c",
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 1}, {10, 0}, {11, 1},
          {12, 0}, {13, 0xA}, {14, 0xB}, {15, 0xC}}},
        {"FE FFFE 0000 .... ffFe", {{0, 0xFE}, {1, 0xFFFE}, {2, 0}, {4, 0xFFFE}}},
        {".. .... . 1234  # a comment after the cells", {{3, 0x1234}}},
        {"\t03\t\t0100\r", {{0, 3}, {1, 0x100}}},
        {".", {}},
        {"05 .... .... .... .... .. .. .. .. 1 . . . 10 20 30", {{0, 5}, {9, 1}, {13, 0x10}, {14, 0x20}, {15, 0x30}}},
    };
    for (const GoodRow& c : cases) {
        SCOPED_TRACE(c.line);
        ReadResult<Song> parse = ParseSong(std::string("tempo 120 4\n") + c.line + "\n", "t.song", MachineColumns());
        ASSERT_TRUE(parse.Ok()) << parse.errors[0].Text();
        ASSERT_EQ(parse.value->rows.size(), 1u);
        // Starts with 16 empty cells, so the comparison also catches a value that landed in a
        // column the case does not list.
        SongRow expected(16);
        for (auto [column, value] : c.cells) expected[column] = value;
        EXPECT_EQ(parse.value->rows[0], expected);
    }
}

TEST(SongParser, CommentsAndBlankLinesAreNotRows) {
    ReadResult<Song> parse = ParseSong("# demo\n\ntempo 120 4   # moderato\n  \n01\n# between\n\n02\n", "t.song",
                                MachineColumns());
    ASSERT_TRUE(parse.Ok()) << parse.errors[0].Text();
    ASSERT_EQ(parse.value->rows.size(), 2u);
    EXPECT_EQ(parse.value->rows[1][0], 2);
    EXPECT_EQ(parse.value->rows[1][1], None());
}

// Unlike GoodRow, `text` is the whole song, tempo line included.
struct BadSong {
    const char* text;
    const char* error;  // the first error, exactly
};

TEST(SongParser, BadSongsNameFileLineColumnAndWhatWasExpected) {
    // Positions are line and character, both from 1. A value of the wrong size or range is
    // reported where its cell starts, a bad digit at the digit itself: in "01 12g4" the cell
    // starts at 4 but the g is at 6. Sixteen one-character cells with their spaces fill 32
    // characters, so the seventeenth is reported at 33. The digit count goes before the range, so
    // 10000 is too long rather than too high. Faults of the text as a whole carry no position.
    const BadSong cases[] = {
        {"tempo 120 4\n01 10000\n", "t.song:2:4: Param1 value 10000 has 5 digits: expected at most 4"},
        {"tempo 120 4\nFF\n", "t.song:2:1: Mode value FF is above its maximum FE"},
        {"tempo 120 4\n01 FFFF\n", "t.song:2:4: Param1 value FFFF is above its maximum FFFE"},
        {"tempo 120 4\n. . . . . . . . . 2\n", "t.song:2:19: Trigger1 value 2 is above its maximum 1"},
        {"tempo 120 4\n. . . . . . . . . 01\n", "t.song:2:19: Trigger1 value 01 has 2 digits: expected at most 1"},
        {"tempo 120 4\n01 12g4\n",
         "t.song:2:6: bad digit 'g' in Param1: expected a hexadecimal digit (0-9, A-F), or dots for no value"},
        {"tempo 120 4\n-1\n",
         "t.song:2:1: bad digit '-' in Mode: expected a hexadecimal digit (0-9, A-F), or dots for no value"},
        {"tempo 120 4\n0\x01\n",
         "t.song:2:2: bad digit byte 0x01 in Mode: expected a hexadecimal digit (0-9, A-F), or dots for no value"},
        {"tempo 120 4\n1 2 3 4 5 6 7 8 9 1 0 1 0 a b c d\n",
         "t.song:2:33: too many columns: expected at most 16 (Mode to Blue)"},
        {"01\n", "t.song:1:1: expected the tempo line \"tempo BPM TICKS_PER_BEAT\" before the first row"},
        {"", "t.song: the file is empty: a song starts with the tempo line \"tempo BPM TICKS_PER_BEAT\""},
        {"# only a comment\n", "t.song: expected the tempo line \"tempo BPM TICKS_PER_BEAT\""},
        {"tempo 120 4\n# nothing\n", "t.song: no rows: expected at least one row after the tempo line"},
        {"tempo 120\n01\n", "t.song:1:7: bad tempo: expected \"tempo BPM TICKS_PER_BEAT\""},
        {"tempo 120 4 2\n01\n", "t.song:1:13: bad tempo: expected \"tempo BPM TICKS_PER_BEAT\""},
        {"tempo 15 4\n01\n", "t.song:1:7: bad tempo: beats per minute must be a whole number from 16 to 512, not 15"},
        {"tempo 513 4\n01\n",
         "t.song:1:7: bad tempo: beats per minute must be a whole number from 16 to 512, not 513"},
        {"tempo 12x 4\n01\n",
         "t.song:1:7: bad tempo: beats per minute must be a whole number from 16 to 512, not 12x"},
        {"tempo 120 0\n01\n", "t.song:1:11: bad tempo: ticks per beat must be a whole number from 1 to 32, not 0"},
        {"tempo 120 99999999999\n01\n",
         "t.song:1:11: bad tempo: ticks per beat must be a whole number from 1 to 32, not 99999999999"},
        {"tempo 120 4\ntempo 120 4\n01\n", "t.song:2:1: two tempo lines with no row between them"},
        {"tempo 120 4\n01\ntempo 90 4\n# rows?\ntempo 80 4\n02\n",
         "t.song:5:1: two tempo lines with no row between them"},
        {"tempo 120 4\n01\ntempo 90 4\n", "t.song:3:1: tempo line after the last row: it sets the tempo of no row"},
        {"tempo 120 4\n01\ntempo 90 33\n02\n",
         "t.song:3:10: bad tempo: ticks per beat must be a whole number from 1 to 32, not 33"},
    };
    for (const BadSong& c : cases) {
        SCOPED_TRACE(c.text);
        ReadResult<Song> parse = ParseSong(c.text, "t.song", MachineColumns());
        // Must stop the test here, since the next line reads the first error.
        ASSERT_FALSE(parse.Ok());
        EXPECT_EQ(parse.errors[0].Text(), c.error);
    }
}

// A text that is no song at all (a text file named .bmx) says so once, and an
// empty one that it is empty.
TEST(SongParser, TellsEachFaultOnce) {
    const std::string tempoLine = "\"tempo BPM TICKS_PER_BEAT\"";
    // Whole lists are compared, so an extra error fails too. "hello world" gives one error for the
    // missing tempo and one for its first bad digit; the rest of the line adds nothing.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"hello world\n",
         {"t.song:1:1: expected the tempo line " + tempoLine + " before the first row",
          "t.song:1:1: bad digit 'h' in Mode: expected a hexadecimal digit (0-9, A-F), or dots for no value"}},
        {"", {"t.song: the file is empty: a song starts with the tempo line " + tempoLine}},
        {" \r\n\n\t", {"t.song: the file is empty: a song starts with the tempo line " + tempoLine}},
    };
    for (const auto& [text, errors] : cases) {
        std::vector<std::string> told;
        // The loop holds a reference to a member of the temporary result, which keeps that result
        // alive until the loop ends.
        for (const ReadError& error : ParseSong(text, "t.song", MachineColumns()).errors) told.push_back(error.Text());
        EXPECT_EQ(told, errors) << text;
    }
}

TEST(SongParser, ReportsEveryBadLineAndCapsAFlood) {
    ReadResult<Song> two = ParseSong("tempo 120 4\nFF\n01\n01 x\n", "t.song", MachineColumns());
    ASSERT_EQ(two.errors.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(two.errors[1].Text().rfind("t.song:4:4: bad digit 'x'", 0), 0u) << two.errors[1].Text();

    std::string garbage = "tempo 120 4\n";
    for (int i = 0; i < 100; ++i) garbage += "zz\n";
    ReadResult<Song> flood = ParseSong(garbage, "t.song", MachineColumns());
    // Twenty errors are shown and one line counts the rest: 101 - 20 = 81.
    ASSERT_EQ(flood.errors.size(), 21u);
    EXPECT_EQ(flood.errors.back().Text(), "t.song: 81 more errors not shown");  // 100 rows and "no rows"
}

TEST(ModeSpans, CutTheSongWhereModeChanges) {
    // Rows 1 to 3 form one span, because the empty Mode in row 2 keeps mode 3 in force.
    ReadResult<Song> parse = ParseSong("tempo 120 4\n. 0100\n03\n.\n03\n05\n", "t.song", MachineColumns());
    ASSERT_TRUE(parse.Ok()) << parse.errors[0].Text();
    std::vector<ModeSpan> spans = ModeSpans(*parse.value);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].mode, 0);  // before any Mode value: the default
    EXPECT_EQ(spans[0].rowCount, 1u);
    EXPECT_EQ(spans[1].mode, 3);
    EXPECT_EQ(spans[1].firstRow, 1u);
    EXPECT_EQ(spans[1].rowCount, 3u);  // a repeated Mode does not cut
    EXPECT_EQ(spans[2].firstRow, 4u);
}

TEST(SceneTour, KeepsTheFirstRowsOfEveryScene) {
    ReadResult<Song> parse = ParseSong("tempo 120 4\n. 0100\n03\n.\n03 0200\n05\n.\n", "t.song", MachineColumns());
    ASSERT_TRUE(parse.Ok()) << parse.errors[0].Text();
    Song tour = SceneTour(*parse.value, 2);
    EXPECT_EQ(tour.tempo.beatsPerMinute, 120);
    // Spans of 1, 3 and 2 rows: all of the first, the first two of the others.
    ASSERT_EQ(tour.rows.size(), 5u);
    EXPECT_EQ(tour.rows[0][1], 0x100);
    EXPECT_EQ(tour.rows[1][0], 3);
    // Source row 2, copied with its Mode still empty. Source row 3 is past the limit of two and
    // dropped, so tour row 3 is source row 4.
    EXPECT_FALSE(tour.rows[2][0]);
    EXPECT_EQ(tour.rows[3][0], 5);
    EXPECT_EQ(ModeSpans(tour).size(), 3u);
}

TEST(SongParser, LoadsFilesAndRefusesMissingOnes) {
    const char path[] = "song-parser-test.song";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // LoadSong opens it. Binary mode keeps the line ends exactly as written.
    std::ofstream(path, std::ios::binary) << "tempo 90 8\r\n03 0100\r\n";
    ReadResult<Song> loaded = LoadSong(path, MachineColumns());
    // Removed before the first assertion, so that a failure leaves no file behind.
    std::remove(path);
    ASSERT_TRUE(loaded.Ok()) << loaded.errors[0].Text();
    EXPECT_EQ(loaded.value->tempo.ticksPerBeat, 8);
    EXPECT_EQ(loaded.value->rows[0][1], 0x100);

    ReadResult<Song> missing = LoadSong("no-such-dir/missing.song", MachineColumns());
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0].Text().rfind("no-such-dir/missing.song: cannot read the song: ", 0), 0u)
        << missing.errors[0].Text();
}

TEST(DemoSong, ParsesAndLastsOneToTwoMinutes) {
    ReadResult<Song> demo = LoadSong("demo.song", MachineColumns());
    ASSERT_TRUE(demo.Ok()) << demo.errors[0].Text();
    // Counts each row at the song's first tempo; tempoChanges do not enter into it.
    double seconds = demo.value->rows.size() * TickSeconds(demo.value->tempo);
    EXPECT_GE(seconds, 60);
    EXPECT_LE(seconds, 120);
    std::vector<int32_t> modes;
    for (const ModeSpan& span : ModeSpans(*demo.value)) {
        modes.push_back(span.mode);
        EXPECT_GE(span.rowCount * TickSeconds(demo.value->tempo), 4) << "mode " << span.mode << " long enough to see";
    }
    // The whole order is fixed here, including the return to mode 0 at the end, so changing the
    // demo's scenes means changing this list.
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 0})) << "every scene in turn";
}

}  // namespace
}  // namespace player
