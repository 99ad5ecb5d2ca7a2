// A song as the player plays it: a tempo and one row of parameter values per
// tick, read from the plain-text format of docs/song-format.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/host/HostAbi.h"

namespace player {

// One column of a song: what the machine's description says of its parameter.
struct SongColumn {
    std::string name;
    int digits;        // hexadecimal digits the host shows: 1 switch, 2 byte, 4 word
    int32_t maxValue;  // the largest value a cell may hold
};

// The columns of the machine's global parameters, in description order.
std::vector<SongColumn> SongColumnsOf(const host::MachineDescription& description);

struct Tempo {
    int beatsPerMinute = 0;
    int ticksPerBeat = 0;
};

// The length of one tick as the host counts it: 60 / (bpm × ticks per beat) seconds.
double TickSeconds(const Tempo& tempo);

// One value per column; an empty entry carries no value on this tick.
using SongRow = std::vector<std::optional<int32_t>>;

struct Song {
    Tempo tempo;
    std::vector<SongRow> rows;
};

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

// The song, or what is wrong with it: one "file:line:column: message" per error.
struct SongParse {
    Song song;
    std::vector<std::string> errors;
    bool Ok() const { return errors.empty(); }
};

// Parses song text; `fileName` only names the song in the errors.
SongParse ParseSong(const std::string& text, const std::string& fileName, const std::vector<SongColumn>& columns);
// Reads and parses a song file; a file that cannot be read is one error.
SongParse LoadSong(const std::string& path, const std::vector<SongColumn>& columns);

}  // namespace player
