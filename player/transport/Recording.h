// A recording of what is played: every tick's row as the machine got it (the
// song's cells with the changes by hand over them, empty cells where nothing
// was delivered), written as a song file in the player's own format. Its
// first row holds every value in force when it starts, so that the file,
// played from its start, shows what was seen then. Started and stopped on
// the UI thread, written a row a tick on the tick thread; each row reaches
// the file at once. A take grows under an unfinished name beside its file
// (take.song.partial) and takes the file's name when it ends, so that a
// crash or a failed write keeps the rows before it under a name that says
// so and never half replaces a file.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/files/OutputFile.h"
#include "player/transport/Performance.h"
#include "player/song/Song.h"
#include "player/song/SongWriter.h"

namespace player {

class Recording {
public:
    // `source` says in the file what was played: the machine and the song.
    // `performance` gives the values in force for a take's first row; it
    // must outlive the recording. No take is written over one of `inputs`.
    Recording(std::vector<SongColumn> columns, std::string source, const Performance& performance,
              files::Inputs inputs = {});
    ~Recording();  // a take still running ends as Stop ends it
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    using Existing = files::Existing;
    // UI thread, while no take runs: creates the take's unfinished file and
    // writes its header; the next tick is its first row. An existing `path`
    // is refused unless `existing` is Replace (replaced when the take ends),
    // and so are the run's inputs and an unfinished file left by an earlier
    // take. False, with the reason, if the take cannot start.
    bool Start(const std::string& path, Existing existing, std::string& error);
    // UI thread: ends the take; its file takes its name with every row written.
    void Stop();

    struct Status {
        bool recording = false;
        std::string path;    // the file of the latest take
        size_t ticks = 0;    // the rows in it
        std::string error;   // why the latest take stopped by itself or kept its unfinished name; empty if neither
    };
    Status Look() const;  // any thread

    // Tick thread: the row delivered on this tick, played at `tempo`.
    void Write(const SongRow& row, const Tempo& tempo);

private:
    std::vector<SongColumn> columns_;
    std::string source_;
    const Performance& performance_;
    files::Inputs inputs_;
    // Guards the take's file: held while a take starts, writes a row or
    // ends, so that a take never ends in the middle of a row. Taken before lock_.
    std::mutex writeLock_;
    std::unique_ptr<SongWriter> writer_;  // null when not recording
    mutable std::mutex lock_;             // guards status_ alone, so that Look never waits for a file
    Status status_;
};

// The name a take's file has until the take ends.
inline std::string UnfinishedTakePath(const std::string& path) { return files::UnfinishedPath(path); }

}  // namespace player
