/*
 * Reads a song's text into rows of optional cells and answers questions about the result: its
 * scenes, tempos, times and loop. LoadSong and ParseSong lead into a Parser, which goes line by
 * line, collects errors instead of stopping at the first, and hands over the song only if there
 * are none. The timing functions share one rule: tempo changes are sorted by row, and each holds
 * from its own row on. Hexadecimal helpers serve the parser and other callers.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "player/song/Song.h"

namespace player {
namespace {

// A file that is not a song at all would otherwise give one error per byte.
constexpr size_t kMaxErrorsShown = 20;

const char kTempoSyntax[] = "\"tempo BPM TICKS_PER_BEAT\"";

struct Token {
    std::string text;
    int column;  // 1-based byte position in the line
};

// Spaces and tabs separate tokens and count as one byte each, so "tempo 125 4" gives columns 1, 7
// and 11.
std::vector<Token> SplitLine(const std::string& line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        size_t end = line.find_first_of(" \t", i);
        if (end == std::string::npos) end = line.size();
        tokens.push_back({line.substr(i, end - i), static_cast<int>(i) + 1});
        i = end;
    }
    return tokens;
}

// A byte as the error shows it: itself if printable, else its code.
std::string Shown(char c) {
    if (c > ' ' && c < 127) return std::string("'") + c + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned char>(c));
    return text;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Good for one text: Run moves the song and the errors out. The file name and the columns are held
// by reference and must outlive the parser.
class Parser {
public:
    Parser(const std::string& fileName, const std::vector<SongColumn>& columns)
        : fileName_(fileName), columns_(columns) {}

    ReadResult<Song> Run(const std::string& text) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            ++lineNumber_;
            ParseLine(line);
        }
        // Looks at the raw text, so a file of nothing but comments is not called empty and falls
        // through to the missing tempo line.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
            Fail(std::string("the file is empty: a song starts with the tempo line ") + kTempoSyntax);
        } else if (!haveTempo_) {
            // A row before any tempo line has said so already.
            if (!reportedMissingTempo_) Fail(std::string("expected the tempo line ") + kTempoSyntax);
        } else if (song_.rows.empty()) {
            Fail("no rows: expected at least one row after the tempo line");
        } else if (tempoLineBeforeRow_) {
            // FailAt reports the current line, which is the last one by now, so it is set back to
            // the tempo line's own.
            lineNumber_ = tempoLineBeforeRow_;
            FailAt(1, "tempo line after the last row: it sets the tempo of no row");
        }
        if (errors_.size() > kMaxErrorsShown) {
            // Counted before the cut: 25 errors become the first 20 and a line saying 5 more are
            // not shown.
            size_t hidden = errors_.size() - kMaxErrorsShown;
            errors_.resize(kMaxErrorsShown);
            Fail(std::to_string(hidden) + " more errors not shown");
        }
        if (!errors_.empty()) return {std::nullopt, std::move(errors_), {}};
        return ReadResult<Song>::Read(std::move(song_));
    }

private:
    void ParseLine(std::string line) {
        // The comment goes first and takes a carriage return after it along. Both cuts are at the
        // line's end, so the columns of what remains stay right.
        size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<Token> tokens = SplitLine(line);
        if (tokens.empty()) return;
        if (tokens[0].text == "tempo") {
            ParseTempo(tokens);
        } else {
            ParseRow(tokens);
        }
    }

    // The first tempo line is the song's tempo; a later one changes it from the next row on.
    void ParseTempo(const std::vector<Token>& tokens) {
        if (tempoLineBeforeRow_) {
            FailAt(tokens[0].column, "two tempo lines with no row between them");
            return;
        }
        bool first = !haveTempo_;
        // Set before the line is checked, so a malformed tempo line gives its own error and not a
        // missing tempo as well.
        haveTempo_ = true;
        tempoLineBeforeRow_ = lineNumber_;
        if (tokens.size() != 3) {
            // Points at the first token too many, or at the last one present when there are too
            // few.
            int column = tokens.size() > 3 ? tokens[3].column : tokens.back().column;
            FailAt(column, std::string("bad tempo: expected ") + kTempoSyntax);
            return;
        }
        Tempo tempo;
        if (!ParseDecimal(tokens[1], kMinBeatsPerMinute, kMaxBeatsPerMinute, "beats per minute",
                          tempo.beatsPerMinute) ||
            !ParseDecimal(tokens[2], kMinTicksPerBeat, kMaxTicksPerBeat, "ticks per beat", tempo.ticksPerBeat)) {
            return;
        }
        Song& song = song_;
        if (first) {
            song.tempo = tempo;
        } else if (tempo != TempoAt(song, song.rows.size())) {
            song.tempoChanges.push_back({song.rows.size(), tempo});
        }
    }

    bool ParseDecimal(const Token& token, int low, int high, const char* what, int& value) {
        // At most four characters, leading zeros included, which also keeps std::stoi from
        // overflowing; 00125 has five and becomes -1.
        bool digitsOnly = !token.text.empty() && token.text.size() <= 4 &&
                          token.text.find_first_not_of("0123456789") == std::string::npos;
        value = digitsOnly ? std::stoi(token.text) : -1;
        if (value >= low && value <= high) return true;
        FailAt(token.column, "bad tempo: " + std::string(what) + " must be a whole number from " +
                                 std::to_string(low) + " to " + std::to_string(high) + ", not " + token.text);
        return false;
    }

    void ParseRow(const std::vector<Token>& tokens) {
        // Cleared even if the row turns out bad, so that a faulty row does not also make the next
        // tempo line look like a second one in a row.
        tempoLineBeforeRow_ = 0;
        if (!haveTempo_ && !reportedMissingTempo_) {
            reportedMissingTempo_ = true;
            FailAt(tokens[0].column, std::string("expected the tempo line ") + kTempoSyntax +
                                         " before the first row");
        }
        if (tokens.size() > columns_.size()) {
            std::string range = columns_.empty() ? "" : " (" + columns_.front().name + " to " + columns_.back().name + ")";
            FailAt(tokens[columns_.size()].column,
                   "too many columns: expected at most " + std::to_string(columns_.size()) + range);
            return;
        }
        // Starts with every cell empty, so a line with fewer tokens than columns leaves the rest
        // without a value.
        SongRow row(columns_.size());
        for (size_t i = 0; i < tokens.size(); ++i) {
            // The first bad cell drops the whole row, giving one cell error a line at most.
            if (!ParseCell(tokens[i], columns_[i], row[i])) return;
        }
        song_.rows.push_back(std::move(row));
    }

    bool ParseCell(const Token& token, const SongColumn& column, std::optional<int32_t>& cell) {
        const std::string& text = token.text;
        if (text.find_first_not_of('.') == std::string::npos) return true;  // dots: no value
        for (size_t i = 0; i < text.size(); ++i) {
            if (HexDigitValue(text[i]) < 0) {
                FailAt(token.column + static_cast<int>(i),
                       "bad digit " + Shown(text[i]) + " in " + column.name +
                           ": expected a hexadecimal digit (0-9, A-F), or dots for no value");
                return false;
            }
        }
        if (static_cast<int>(text.size()) > column.Digits()) {
            FailAt(token.column, column.name + " value " + text + " has " + std::to_string(text.size()) +
                                     " digits: expected at most " + std::to_string(column.Digits()));
            return false;
        }
        // Not null as long as Digits() is at most 7: the text has a digit, holds only hexadecimal
        // digits and is no longer than Digits().
        int32_t value = *HexNumber(text);
        if (value > column.Highest()) {
            FailAt(token.column,
                   column.name + " value " + text + " is above its maximum " + HexValue(column.Highest()));
            return false;
        }
        cell = value;
        return true;
    }

    void FailAt(int column, const std::string& message) {
        errors_.push_back({fileName_ + ":" + std::to_string(lineNumber_) + ":" + std::to_string(column), message});
    }
    void Fail(const std::string& message) { errors_.push_back({fileName_, message}); }

    const std::string& fileName_;
    const std::vector<SongColumn>& columns_;
    Song song_;
    std::vector<ReadError> errors_;
    int lineNumber_ = 0;
    bool haveTempo_ = false;
    int tempoLineBeforeRow_ = 0;  // the line of a tempo line not yet followed by a row, or 0
    bool reportedMissingTempo_ = false;
};

}  // namespace


// Reads the mode from each row's first cell, so every row needs at least one. An empty cell keeps
// the mode before it, 0 at the start, and a repeated mode opens no new span: cells 1, empty, 2, 2,
// 1 give spans of 2, 2 and 1 rows.
std::vector<ModeSpan> ModeSpans(const Song& song) {
    std::vector<ModeSpan> spans;
    int32_t mode = 0;
    for (size_t i = 0; i < song.rows.size(); ++i) {
        if (song.rows[i][0]) mode = *song.rows[i][0];
        if (spans.empty() || spans.back().mode != mode) spans.push_back({mode, i, 0});
        ++spans.back().rowCount;
    }
    return spans;
}

// Keeps the first `rowsPerScene` rows of each span, or all of a shorter one: spans of 100 and 3
// rows at 16 a scene make 19 rows. The loop's bounds are not carried over.
Song SceneTour(const Song& song, size_t rowsPerScene) {
    Song tour;
    tour.tempo = song.tempo;
    for (const ModeSpan& span : ModeSpans(song)) {
        for (size_t row = span.firstRow; row < span.firstRow + std::min(span.rowCount, rowsPerScene); ++row) {
            Tempo tempo = TempoAt(song, row);
            // Compared with the tour's own tempo so far, so a change that fell in rows left out
            // still takes effect at the next row kept.
            if (tempo != TempoAt(tour, tour.rows.size())) tour.tempoChanges.push_back({tour.rows.size(), tempo});
            tour.rows.push_back(song.rows[row]);
        }
    }
    return tour;
}

// The last change at or before `row` wins: with a change at row 64, row 63 has the earlier tempo
// and row 64 the new one. The search needs the changes sorted by row; `row` may lie past the last
// row, as in ParseTempo.
Tempo TempoAt(const Song& song, size_t row) {
    auto later = std::upper_bound(song.tempoChanges.begin(), song.tempoChanges.end(), row,
                                  [](size_t r, const TempoChange& change) { return r < change.row; });
    return later == song.tempoChanges.begin() ? song.tempo : std::prev(later)->tempo;
}

// Adds up each stretch of equal tempo before `row`. With ticks of 0.1 s, then 0.2 s from row 10,
// row 15 starts at 10 * 0.1 + 5 * 0.2 = 2 s. A change at `row` itself adds nothing.
double SecondsBefore(const Song& song, size_t row) {
    double seconds = 0;
    size_t from = 0;
    Tempo tempo = song.tempo;
    for (const TempoChange& change : song.tempoChanges) {
        if (change.row >= row) break;
        seconds += (change.row - from) * TickSeconds(tempo);
        from = change.row;
        tempo = change.tempo;
    }
    return seconds + (row - from) * TickSeconds(tempo);
}

size_t LoopEnd(const Song& song) { return std::min(song.loopEnd, song.rows.size()); }

// With a loop from 4 to 10, row 8 leads to 9 and row 9 back to 4. A loop start at or past the end
// falls back to row 0, which is also the answer for a song without rows.
size_t RowAfter(const Song& song, size_t row) {
    size_t loopEnd = LoopEnd(song);
    if (row + 1 < loopEnd) return row + 1;
    return song.loopStart < loopEnd ? song.loopStart : 0;
}

double SongSeconds(const Song& song) { return SecondsBefore(song, LoopEnd(song)); }

// `digits` is the least width, filled with zeros: 1000 at 4 digits is 03E8, and a longer value is
// not cut.
std::string HexValue(int32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// Seven digits reach FFFFFFF, which fits an int32_t; an eighth could overflow it.
std::optional<int32_t> HexNumber(const std::string& digits) {
    if (digits.empty() || digits.size() > 7) return std::nullopt;
    int32_t value = 0;
    for (char c : digits) {
        if (HexDigitValue(c) < 0) return std::nullopt;
        value = value * 16 + HexDigitValue(c);
    }
    return value;
}

std::optional<int32_t> TypedHexNumber(const std::string& text) {
    // A bare "0x" is too short to count as prefixed, so HexNumber refuses it at the x.
    bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    return HexNumber(prefixed ? text.substr(2) : text);
}

ReadResult<Song> ParseSong(const std::string& text, const std::string& fileName,
                           const std::vector<SongColumn>& columns) {
    return Parser(fileName, columns).Run(text);
}

ReadResult<Song> LoadSong(const std::string& path, const std::vector<SongColumn>& columns) {
    // Binary mode leaves line ends as they are in the file; ParseLine drops the carriage returns.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // Copying an empty file sets the fail bit on `text`, not on `file`, so it passes the check
    // below and Run reports it as empty.
    if (file) text << file.rdbuf();
    if (!file || file.bad())
        return ReadResult<Song>::Failed({path, std::string("cannot read the song: ") + std::strerror(errno)});
    return ParseSong(text.str(), path, columns);
}

}  // namespace player
