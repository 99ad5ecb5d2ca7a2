// A recording of what is played: every tick's row as the machine got it (the
// song's cells with the changes by hand over them, empty cells where nothing
// was delivered), written as a song file in the player's own format. Started
// and stopped on the UI thread, written a row a tick on the tick thread; each
// row is flushed, so a recording that fails keeps every tick before.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/song/Song.h"
#include "player/song/SongWriter.h"

namespace player {

class Recording {
public:
    // `source` says in the file what was played: the machine and the song.
    Recording(std::vector<SongColumn> columns, std::string source);

    // UI thread: creates the file and writes its header; the next tick is its
    // first row. False, with the reason, if the file cannot be written.
    bool Start(const std::string& path, std::string& error);
    // UI thread: the rows written so far stay in the file.
    void Stop();

    struct Status {
        bool recording = false;
        std::string path;    // the file of the latest recording
        size_t ticks = 0;    // the rows in it
        std::string error;   // why the latest recording stopped by itself; empty if it did not
    };
    Status Look() const;  // any thread

    // Tick thread: the row delivered on this tick, played at `tempo`.
    void Write(const SongRow& row, const Tempo& tempo);

private:
    std::vector<SongColumn> columns_;
    std::string source_;
    mutable std::mutex lock_;             // guards what follows, never held while a file is written
    std::shared_ptr<SongWriter> writer_;  // null when not recording
    Status status_;
};

}  // namespace player
