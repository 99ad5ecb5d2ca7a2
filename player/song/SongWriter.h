// Writes songs in the player's own text format (docs/song-format.md), one row
// at a time, through the player's output writer (files/OutputFile): the song
// grows under its unfinished name and takes its own when it is closed, so
// that a song is never half written under its name, and each row reaches
// the file at once, so that a recording that fails part way can keep every
// row written before.
//
//   SongWriter writer(host::ParametersOf(description));
//   if (!writer.Open("take.song", rules, tempo, {"recorded from the panel"}, error)) ...
//   writer.WriteRow(row, error);      // once per tick
//   writer.ChangeTempo(faster);       // from the next row on
//   writer.Close(error);
//
// Every call that writes reports a failure in `error` with the file's name
// and the system's reason, and returns false; after a failure of the file
// the writer writes nothing more.
#pragma once

#include <string>
#include <vector>

#include "player/files/OutputFile.h"
#include "player/song/Song.h"

namespace player {

class SongWriter {
public:
    explicit SongWriter(std::vector<SongColumn> columns);
    SongWriter(const SongWriter&) = delete;
    SongWriter& operator=(const SongWriter&) = delete;

    // Creates the file under its unfinished name, as `rules` allow, and
    // writes `comments`, one "# " line each, and a line of column headings.
    // `tempo` is the tempo of the first row; its line is written with that row.
    bool Open(const std::string& path, const files::WriteRules& rules, const Tempo& tempo,
              const std::vector<std::string>& comments, std::string& error);

    // Writes one row, one tick, into the file at once. Cells missing at
    // the end of a short row are empty. A value the format cannot hold (below
    // 0 or above its column's maximum) writes nothing and is an error.
    bool WriteRow(const SongRow& row, std::string& error);

    // The rows written from now on play at `tempo`. The tempo line goes into
    // the file just before the next row, so a file never ends on one; a tempo
    // equal to the one in force writes nothing.
    void ChangeTempo(const Tempo& tempo);

    // Puts the file in place under its name; false, with the reason, if it
    // could not (the unfinished file then removed or kept, as the rules say).
    bool Close(std::string& error);

    bool IsOpen() const { return file_.IsOpen(); }
    size_t RowsWritten() const { return rowsWritten_; }

private:
    std::vector<SongColumn> columns_;
    files::OutputFile file_;  // given up unwritten if the writer goes before Close
    std::string path_;
    Tempo written_;  // the tempo of the rows in the file so far
    Tempo next_;     // the tempo of the next row
    size_t rowsWritten_ = 0;
};

// Writes a whole song: its rows with a tempo line at each change. The loop is
// not part of the format: the file plays its rows from the top again.
bool WriteSong(const std::string& path, const files::WriteRules& rules, const Song& song,
               const std::vector<SongColumn>& columns, const std::vector<std::string>& comments, std::string& error);

}  // namespace player
