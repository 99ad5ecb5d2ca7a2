#include "player/song/SongPlayer.h"

#include <utility>

namespace player {

SongPlayer::SongPlayer(const Song& song, PlayRow playRow, Lateness lateness)
    : song_(song), playRow_(std::move(playRow)), lateness_(lateness), tickSeconds_(TickSeconds(song.tempo)) {}

double SongPlayer::Advance(double now) {
    if (!started_) {
        started_ = true;
        scheduleStart_ = now;
    }
    double due = scheduleStart_ + ticksSinceStart_ * tickSeconds_;
    if (due > now) return due;
    // The row's own tempo sets how long its tick lasts; a change starts the
    // schedule again from this row.
    double rowSeconds = TickSeconds(TempoAt(song_, nextRow_));
    if (rowSeconds != tickSeconds_) {
        tickSeconds_ = rowSeconds;
        scheduleStart_ = due;
        ticksSinceStart_ = 0;
    }
    rowDue_ = due;
    playRow_(song_.rows[nextRow_]);
    nextRow_ = RowAfter(song_, nextRow_);
    ++ticksPlayed_;
    ++ticksSinceStart_;
    due = scheduleStart_ + ticksSinceStart_ * tickSeconds_;
    if (due <= now && lateness_ == Lateness::GoOnFromNow) {
        // More than a tick late: go on from now instead of playing the missed
        // ticks back to back.
        scheduleStart_ = now + tickSeconds_;
        ticksSinceStart_ = 0;
        due = scheduleStart_;
    }
    return due;
}

size_t RowAfter(const Song& song, size_t row) {
    size_t loopEnd = LoopEnd(song);
    if (row + 1 < loopEnd) return row + 1;
    return song.loopStart < loopEnd ? song.loopStart : 0;
}

void WriteRow(host::HostedMachine& machine, const SongRow& row) {
    machine.ClearParameters();
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i]) machine.SetParameter(static_cast<int>(i), *row[i]);
    }
}

}  // namespace player
