// A song as the player plays it: one row of parameter values per tick, the
// tempo of every row and the stretch that repeats, read from the plain-text
// format of docs/song-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/host/HostAbi.h"
#include "player/host/Parameters.h"
#include "player/report/ReadResult.h"
#include "player/song/Tempo.h"

namespace player {

// One column of a song: one of the machine's parameters (host::ParametersOf,
// in the description's order), its cells of its Digits(), from 0 to its Highest().
using SongColumn = host::Parameter;

// A value as the host shows it: upper-case hexadecimal, at least `digits` digits.
std::string HexValue(int32_t value, int digits = 1);
// The value of `digits` as a song's cell holds it: hexadecimal digits alone,
// upper or lower case, at most seven (any parameter's value fits); none for
// anything else.
std::optional<int32_t> HexNumber(const std::string& digits);
// A value as a hand types one (--set, the panel's fields): HexNumber's
// digits, with 0x before them or not.
std::optional<int32_t> TypedHexNumber(const std::string& text);

// One value per column; an empty entry carries no value on this tick.
using SongRow = std::vector<std::optional<int32_t>>;

// From row `row` on the song plays at `tempo`.
struct TempoChange {
    size_t row;
    Tempo tempo;
    bool operator==(const TempoChange& other) const { return row == other.row && tempo == other.tempo; }
};

struct Song {
    Tempo tempo;  // from the first row on
    std::vector<SongRow> rows;
    // Later changes, in row order, each at its own row past the first and
    // each to a tempo other than the one before it.
    std::vector<TempoChange> tempoChanges;
    // Playing runs from the first row to the loop's end, then from the loop's
    // start again: rows loopStart up to, not including, loopEnd. A loopEnd
    // past the last row means the end of the song.
    size_t loopStart = 0;
    size_t loopEnd = SIZE_MAX;
    // Of a host song's part: the name of the instance it is the part of;
    // empty for the player's own songs, which are of no instance.
    std::string instance;
};

// The tempo that row `row` plays at.
Tempo TempoAt(const Song& song, size_t row);

// How long the rows before row `row` last, each at its own tempo.
double SecondsBefore(const Song& song, size_t row);

// The row after the loop's last: loopEnd, or the row count if that is less.
size_t LoopEnd(const Song& song);

// The row played after `row`: the next one, or at the loop's end the loop's
// start (the first row if the loop is empty).
size_t RowAfter(const Song& song, size_t row);

// How long the song plays once through, from its first row to its loop's end,
// each row at its own tempo, in seconds.
double SongSeconds(const Song& song);

// A stretch of rows played under one Mode value.
struct ModeSpan {
    int32_t mode;
    size_t firstRow;
    size_t rowCount;
};

// The song's rows cut where Mode changes, in order; rows before the first
// Mode value count as mode 0, the machine's default.
std::vector<ModeSpan> ModeSpans(const Song& song);

// A short tour of the song's scenes: the first `rowsPerScene` rows of each
// ModeSpans entry, in order, at the song's tempo. Values written only in the
// rows left out are lost, so it suits songs whose scenes set what they use
// where they begin, as the demo's do.
Song SceneTour(const Song& song, size_t rowsPerScene);

// Parses song text into the song, or what is wrong with it: each error where
// "file:line:column", or the file for what is wrong with the whole of it.
// `fileName` only names the song in the errors.
ReadResult<Song> ParseSong(const std::string& text, const std::string& fileName,
                           const std::vector<SongColumn>& columns);
// Reads and parses a song file; a file that cannot be read is one error.
ReadResult<Song> LoadSong(const std::string& path, const std::vector<SongColumn>& columns);

}  // namespace player
