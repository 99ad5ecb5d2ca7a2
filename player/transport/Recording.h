// A recording of what is played: every tick's row as the machine got it (the
// song's cells with the changes by hand over them, empty cells where nothing
// was delivered), written as a song file in the player's own format. Its
// first row holds every value in force when it starts, so that the file,
// played from its start, shows what was seen then. Started and stopped on
// the UI thread; the ticks leave their rows in the TickExchange and the
// writer thread writes them, each reaching the file at once. A take grows
// under an unfinished name beside its file (take.song.partial) and takes the
// file's name when it ends, so that a crash or a failed write keeps the rows
// before it under a name that says so and never half replaces a file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "player/files/OutputFile.h"
#include "player/transport/TickExchange.h"
#include "player/song/Song.h"
#include "player/song/SongWriter.h"

namespace player {

class Recording {
public:
    // `source` says in the file what was played: the machine and the song.
    // The ticks leave the take's rows in `exchange`, which must outlive the
    // recording. No take is written over one of `inputs`.
    Recording(std::vector<SongColumn> columns, std::string source, TickExchange& exchange,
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

    using Status = TakeStatus;
    Status Look() const { return exchange_.TakeLook(); }  // any thread

    // Writer thread: a row the ticks left for the take, played at `tempo`.
    void Write(const SongRow& row, const Tempo& tempo);

private:
    std::vector<SongColumn> columns_;
    std::string source_;
    TickExchange& exchange_;
    files::Inputs inputs_;
    // The take's file. The UI thread makes and ends it while no row is left
    // for it, once every row left before is written; the writer thread writes
    // it in between.
    std::unique_ptr<SongWriter> writer_;  // null when not recording
};

// The name a take's file has until the take ends.
inline std::string UnfinishedTakePath(const std::string& path) { return files::UnfinishedPath(path); }

}  // namespace player
