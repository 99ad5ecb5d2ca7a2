// Plays a song's rows, each at its own tempo, and repeats the song's loop.
#pragma once

#include <cstdint>
#include <functional>

#include "player/host/MachineHost.h"
#include "player/song/Song.h"

namespace player {

class SongPlayer {
public:
    // `playRow` writes one row into the machine and ticks it.
    using PlayRow = std::function<void(const SongRow&)>;

    // What a caller more than a tick late gets. On the host's clock the
    // schedule goes on from then, as the host's player does after a stall.
    // Following a sound, every row keeps its moment in the sound instead: the
    // rows missed are played one per call until the schedule has caught up.
    enum class Lateness { GoOnFromNow, CatchUp };

    // `song` must outlive the player and have at least one row. From the
    // loop's last row the player goes on at the loop's start.
    SongPlayer(const Song& song, PlayRow playRow, Lateness lateness = Lateness::GoOnFromNow);

    // Plays the next row if it is due at `now`, in seconds on any steady
    // clock, and returns when the row after it is due; the first call starts
    // the song with its first row. A caller more than a tick late gets one
    // row: with GoOnFromNow the schedule goes on from `now`, so rows are never
    // skipped and never played back to back; with CatchUp the returned moment
    // is already past until the rows missed are played.
    double Advance(double now);

    uint64_t TicksPlayed() const { return ticksPlayed_; }
    size_t NextRow() const { return nextRow_; }
    // When the row being played, or last played, was due.
    double RowDue() const { return rowDue_; }

private:
    const Song& song_;
    PlayRow playRow_;
    Lateness lateness_;
    double tickSeconds_;  // the length of the ticks scheduled from scheduleStart_
    bool started_ = false;
    double scheduleStart_ = 0;   // when tick `ticksSinceStart_` = 0 was due
    uint64_t ticksSinceStart_ = 0;
    uint64_t ticksPlayed_ = 0;
    size_t nextRow_ = 0;
    double rowDue_ = 0;
};

// The row played after `row`: the next one, or at the loop's end the loop's
// start (the first row if the loop is empty).
size_t RowAfter(const Song& song, size_t row);

// Writes a row into the machine as the host does before a Tick: every
// parameter its no-value mark, then the row's values.
void WriteRow(host::HostedMachine& machine, const SongRow& row);

}  // namespace player
