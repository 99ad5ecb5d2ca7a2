/*
 * Writes songs to scratch files and checks them as exact text or by reading them back through the
 * parser. WriteSong takes a whole song at once, while SongWriter is driven step by step: Open,
 * then tempo changes and rows, then Close. Rows go first to a file with ".partial" added to the
 * name, and Close gives it the final name. The last tests cover what is refused: a path that
 * cannot be written, and rows whose values or width the format cannot hold.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "player/song/SongWriter.h"
#include "player/tests/MachineColumns.h"
#include "testsupport/Files.h"

namespace player {
namespace {

// Cells not listed stay empty, which is different from holding 0. Columns must be 0 to 15, as the
// index is not checked.
SongRow Row(std::vector<std::pair<int, int32_t>> cells) {
    SongRow row(16);
    for (auto [column, value] : cells) row[column] = value;
    return row;
}

void ExpectSameSong(const Song& written, const Song& read) {
    EXPECT_EQ(read.tempo, written.tempo);
    EXPECT_EQ(read.tempoChanges, written.tempoChanges);
    // The sizes must match before the loop, which indexes both songs by the written one's count. A
    // failed ASSERT leaves only this helper, so the calling test runs on.
    ASSERT_EQ(read.rows.size(), written.rows.size());
    for (size_t i = 0; i < written.rows.size(); ++i) EXPECT_EQ(read.rows[i], written.rows[i]) << "row " << i;
}

TEST(SongWriter, WritesHeadingsAlignedCellsAndTempoLines) {
    ScratchFile file("song-writer-test.song");
    Song song;
    song.tempo = {120, 4};
    // Values are padded to their column's width, so 0x3E8 comes out as 03E8. The 0 in column 12 is
    // written as a digit, not as the dot of an empty cell.
    song.rows = {Row({{0, 1}, {1, 0x3E8}, {5, 0x80}, {9, 1}, {15, 0x20}}), Row({}),
                 Row({{0, 0xFE}, {4, 0xFFFE}, {12, 0}})};
    // Row indexes count from 0, so this tempo line lands just before the third row.
    song.tempoChanges = {{2, {90, 8}}};
    std::string error;
    ASSERT_TRUE(WriteSong(file.path, {}, song, MachineColumns(), {"made by a test", ""}, error)) << error;
    EXPECT_EQ(file.Text(),
              "# made by a test\n"
              "#\n"
              "# Mo P1   P2   P3   P4   P5 P6 P7 P8 T T T T Re Gr Bl\n"
              "tempo 120 4\n"
              "  01 03E8 .... .... .... 80 .. .. .. 1 . . . .. .. 20\n"
              "  .. .... .... .... .... .. .. .. .. . . . . .. .. ..\n"
              "tempo 90 8\n"
              "  FE .... .... .... FFFE .. .. .. .. . . . 0 .. .. ..\n");
}

TEST(SongWriter, ParseWriteParseGivesTheSameSong) {
    // The first text has four rows, with tempo changes at rows 2 and 3. It mixes short rows, a
    // lone dot for an empty row and single dots in wide columns, so the written text may differ
    // while the song must not.
    const char* texts[] = {
        "tempo 125 8\n01 0000 FFFE\n.\ntempo 512 1\n. . . . . . . . . 1 0 1\ntempo 16 32\n02 .... .... .... 1 FE\n",
        "tempo 90 3\n.\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ReadResult<Song> original = ParseSong(text, "original.song", MachineColumns());
        ASSERT_TRUE(original.Ok()) << original.errors[0].Text();
        ScratchFile file("song-writer-test.song");
        std::string error;
        ASSERT_TRUE(WriteSong(file.path, {}, *original.value, MachineColumns(), {}, error)) << error;
        ReadResult<Song> again = LoadSong(file.path, MachineColumns());
        ASSERT_TRUE(again.Ok()) << again.errors[0].Text();
        ExpectSameSong(*original.value, *again.value);
    }
}

TEST(SongWriter, TheDemoSongSurvivesARoundTrip) {
    ReadResult<Song> demo = LoadSong("demo.song", MachineColumns());
    ASSERT_TRUE(demo.Ok()) << demo.errors[0].Text();
    ScratchFile file("song-writer-test.song");
    std::string error;
    ASSERT_TRUE(WriteSong(file.path, {}, *demo.value, MachineColumns(), {"the demo"}, error)) << error;
    ReadResult<Song> again = LoadSong(file.path, MachineColumns());
    ASSERT_TRUE(again.Ok()) << again.errors[0].Text();
    ExpectSameSong(*demo.value, *again.value);
}

// As a recording writes: the song grows under its unfinished name, kept if the writing fails.
TEST(SongWriter, EveryRowIsInTheUnfinishedFileOnceWrittenAndTheSongTakesItsNameWhenClosed) {
    ScratchFile file("song-writer-test.song");
    ScratchFile unfinished("song-writer-test.song.partial");
    files::WriteRules keepingWhatIsWritten;
    keepingWhatIsWritten.unfinished = files::Unfinished::Kept;
    SongWriter writer(MachineColumns());
    std::string error;
    ASSERT_TRUE(writer.Open(file.path, keepingWhatIsWritten, {100, 4}, {"streamed"}, error)) << error;
    // The opening tempo is not in the file yet: it is held back until the first row is written.
    EXPECT_EQ(unfinished.Text(), "# streamed\n# Mo P1   P2   P3   P4   P5 P6 P7 P8 T T T T Re Gr Bl\n");
    ASSERT_TRUE(writer.WriteRow(Row({{0, 3}}), error)) << error;
    writer.ChangeTempo({100, 4});  // the tempo in force: no line
    ASSERT_TRUE(writer.WriteRow({5}, error)) << error;  // a short row: the rest empty
    writer.ChangeTempo({140, 4});
    writer.ChangeTempo({150, 6});  // only the last change before a row counts
    // While the writer is still open, the unfinished file already holds a whole song.
    EXPECT_FALSE(std::filesystem::exists(file.path));
    ReadResult<Song> sofar = LoadSong(unfinished.path, MachineColumns());
    ASSERT_TRUE(sofar.Ok()) << sofar.errors[0].Text();
    EXPECT_EQ(sofar.value->rows.size(), 2u);
    EXPECT_TRUE(sofar.value->tempoChanges.empty()) << "the pending tempo waits for its row";
    // This third row, index 2, brings out the waiting tempo, so the file gets 150 6 and no trace
    // of 140 4.
    ASSERT_TRUE(writer.WriteRow(Row({{9, 1}}), error)) << error;
    EXPECT_TRUE(writer.Close(error)) << error;
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(unfinished.path));
    ReadResult<Song> three = LoadSong(file.path, MachineColumns());
    ASSERT_TRUE(three.Ok()) << three.errors[0].Text();
    ASSERT_EQ(three.value->rows.size(), 3u);
    EXPECT_EQ(three.value->rows[1][0], 5);
    EXPECT_EQ(three.value->tempoChanges, (std::vector<TempoChange>{{2, {150, 6}}}));
    // The count can still be read after Close.
    EXPECT_EQ(writer.RowsWritten(), 3u);
}

TEST(SongWriter, RefusesAnUnwritableFileAtOnce) {
    SongWriter writer(MachineColumns());
    std::string error;
    EXPECT_FALSE(writer.Open("no-such-folder/take.song", {}, {120, 4}, {}, error));
    // Only the start of the message is compared, since the reason after the colon comes from
    // elsewhere.
    EXPECT_EQ(error.rfind("cannot write no-such-folder/take.song: ", 0), 0u) << error;
    EXPECT_FALSE(writer.IsOpen());
    // The failed Open still leaves its path in the writer, which the next message names.
    EXPECT_FALSE(writer.WriteRow(Row({}), error));
    EXPECT_EQ(error, "no-such-folder/take.song: the song is not open for writing");
    Song song;
    song.tempo = {120, 4};
    song.rows = {Row({})};
    EXPECT_FALSE(WriteSong("no-such-folder/take.song", {}, song, MachineColumns(), {}, error));
}

TEST(SongWriter, RefusesValuesTheFormatCannotHold) {
    ScratchFile file("song-writer-test.song");
    // 0xFF and 0xFFFF are one above the largest values written in the tests before, 0xFE and
    // 0xFFFE. The last row fails by its width alone, with every cell empty. Each entry pairs with
    // the message at the same index below.
    const SongRow bad[] = {Row({{0, 0xFF}}), Row({{1, 0xFFFF}}), Row({{9, 2}}), Row({{3, -1}}), SongRow(17)};
    const char* errors[] = {
        "song-writer-test.song: row 1: Mode value 255 does not fit the song's format",
        "song-writer-test.song: row 1: Param1 value 65535 does not fit the song's format",
        "song-writer-test.song: row 1: Trigger1 value 2 does not fit the song's format",
        "song-writer-test.song: row 1: Param3 value -1 does not fit the song's format",
        "song-writer-test.song: a row of 17 cells, the song has 16 columns",
    };
    files::WriteRules replacing;
    // Every pass writes to the same path, so a later one has to replace the file the one before
    // left.
    replacing.existing = files::Existing::Replace;
    for (size_t i = 0; i < std::size(bad); ++i) {
        SongWriter writer(MachineColumns());
        std::string error;
        ASSERT_TRUE(writer.Open(file.path, replacing, {120, 4}, {}, error)) << error;
        // One good row goes first, so the refused row is index 1, the "row 1" of the messages, and
        // there is something to find in the file afterwards.
        ASSERT_TRUE(writer.WriteRow(Row({{0, 1}}), error)) << error;
        EXPECT_FALSE(writer.WriteRow(bad[i], error));
        EXPECT_EQ(error, errors[i]);
        // A refused row does not end the song: the writer is still open and closes normally.
        ASSERT_TRUE(writer.Close(error)) << error;
        // Nothing of the refused row reached the file.
        ReadResult<Song> kept = LoadSong(file.path, MachineColumns());
        ASSERT_TRUE(kept.Ok()) << kept.errors[0].Text();
        EXPECT_EQ(kept.value->rows.size(), 1u);
    }
}

}  // namespace
}  // namespace player
