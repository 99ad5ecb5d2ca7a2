/*
 * Builds each song line as text in memory and hands it to the output file, keeping the tempo
 * already written apart from the one wanted next. Open comes first, since it resets the tempos and
 * the row count that WriteRow works from. ChangeTempo only notes a tempo for WriteRow to compare,
 * and Close commits the file. WriteSong runs the same sequence over a whole song.
 */
#include "player/song/SongWriter.h"

#include <cctype>
#include <utility>

namespace player {
namespace {

// A column's heading, as wide as its cells: "Mo", "P1  ", "P5", "T", "Re".
std::string Heading(const SongColumn& column) {
    const std::string& name = column.name;
    size_t digitsAt = name.size();
    while (digitsAt > 1 && std::isdigit(static_cast<unsigned char>(name[digitsAt - 1]))) --digitsAt;
    // The first letter and the trailing number: "Cutoff12" over a four-digit column becomes "C12
    // ". A name without a number is kept, and the resize cuts or pads it to the cells' width.
    std::string label = digitsAt < name.size() ? name.substr(0, 1) + name.substr(digitsAt) : name;
    label.resize(column.Digits(), ' ');
    return label;
}

std::string WithoutTrailingBlanks(std::string line) {
    // For a line of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole line
    // goes.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

}  // namespace

SongWriter::SongWriter(std::vector<SongColumn> columns) : columns_(std::move(columns)) {}

bool SongWriter::Open(const std::string& path, const files::WriteRules& rules, const Tempo& tempo,
                      const std::vector<std::string>& comments, std::string& error) {
    path_ = path;
    // A tempo of 0 and 0 equals none in range, so the first row gets its tempo line.
    written_ = {};
    next_ = tempo;
    rowsWritten_ = 0;
    if (!file_.Open(path, rules, error)) return false;
    std::string text;
    for (const std::string& comment : comments) text += WithoutTrailingBlanks("# " + comment) + "\n";
    std::string headings = "#";
    for (const SongColumn& column : columns_) headings += " " + Heading(column);
    text += WithoutTrailingBlanks(headings) + "\n";
    return file_.Write(text, error);
}

bool SongWriter::WriteRow(const SongRow& row, std::string& error) {
    if (!file_.IsOpen()) {
        error = path_ + ": the song is not open for writing";
        return false;
    }
    if (row.size() > columns_.size()) {
        error = path_ + ": a row of " + std::to_string(row.size()) + " cells, the song has " +
                std::to_string(columns_.size()) + " columns";
        return false;
    }
    std::string text;
    if (next_ != written_) {
        text = "tempo " + std::to_string(next_.beatsPerMinute) + " " + std::to_string(next_.ticksPerBeat) + "\n";
        written_ = next_;
    }
    // This blank stands under the heading line's "#", which keeps cells below their headings.
    std::string line = " ";
    for (size_t i = 0; i < columns_.size(); ++i) {
        const SongColumn& column = columns_[i];
        // An empty cell is dots at full width: in a four-digit column "....", where the value 31
        // gives "001F".
        std::string cell(column.Digits(), '.');
        if (i < row.size() && row[i]) {
            int32_t value = *row[i];
            if (value < 0 || value > column.Highest()) {
                error = path_ + ": row " + std::to_string(rowsWritten_) + ": " + column.name + " value " +
                        std::to_string(value) + " does not fit the song's format";
                return false;
            }
            cell = HexValue(value, column.Digits());
        }
        line += " " + cell;
    }
    text += WithoutTrailingBlanks(line) + "\n";
    if (!file_.Write(text, error)) return false;
    // Counted only once written, so the row number in an error counts from 0.
    ++rowsWritten_;
    return true;
}

void SongWriter::ChangeTempo(const Tempo& tempo) { next_ = tempo; }

bool SongWriter::Close(std::string& error) { return !file_.IsOpen() || file_.Commit(error); }

bool WriteSong(const std::string& path, const files::WriteRules& rules, const Song& song,
               const std::vector<SongColumn>& columns, const std::vector<std::string>& comments, std::string& error) {
    SongWriter writer(columns);
    if (!writer.Open(path, rules, song.tempo, comments, error)) return false;
    for (size_t row = 0; row < song.rows.size(); ++row) {
        // Set for every row without looking for a change: ten rows at one tempo still give one
        // tempo line.
        writer.ChangeTempo(TempoAt(song, row));
        // Returning here destroys the writer before Close, so the file is not committed.
        if (!writer.WriteRow(song.rows[row], error)) return false;
    }
    return writer.Close(error);
}

}  // namespace player
