// What every reader of the player's input gives back (a song file, a host
// song, a sound file): the value read, or the errors that stopped it, each
// with where in the input it was found; and notes of what was skipped or
// assumed on the way.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace player {

struct ReadError {
    // Where in the input: "song.song:3:7", "song.bmx: section MACH, byte 120",
    // or the file alone when the error is the whole file's.
    std::string where;
    std::string message;

    // "where: message", the line the user is shown.
    std::string Text() const { return where.empty() ? message : where + ": " + message; }
};

template <class T>
struct ReadResult {
    std::optional<T> value;          // set when nothing stopped the reading
    std::vector<ReadError> errors;   // empty when the value is set
    std::vector<std::string> notes;  // what was skipped or assumed, one line each

    bool Ok() const { return value.has_value(); }
    // Every error's Text(), one a line: for a message that shows them all.
    std::string ErrorText() const {
        std::string text;
        for (const ReadError& error : errors) text += (text.empty() ? "" : "\n") + error.Text();
        return text;
    }

    static ReadResult Read(T value, std::vector<std::string> notes = {}) {
        return {std::move(value), {}, std::move(notes)};
    }
    static ReadResult Failed(ReadError error, std::vector<std::string> notes = {}) {
        return {std::nullopt, {std::move(error)}, std::move(notes)};
    }
};

}  // namespace player
