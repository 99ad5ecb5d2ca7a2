#include "player/song/SongPlayer.h"

#include <utility>

namespace player {

SongPlayer::SongPlayer(const Song& song, PlayRow playRow)
    : song_(song), playRow_(std::move(playRow)), tickSeconds_(TickSeconds(song.tempo)) {}

double SongPlayer::Advance(double now) {
    if (!started_) {
        started_ = true;
        scheduleStart_ = now;
    }
    double due = scheduleStart_ + ticksSinceStart_ * tickSeconds_;
    if (due > now) return due;
    playRow_(song_.rows[nextRow_]);
    nextRow_ = (nextRow_ + 1) % song_.rows.size();
    ++ticksPlayed_;
    ++ticksSinceStart_;
    due = scheduleStart_ + ticksSinceStart_ * tickSeconds_;
    if (due <= now) {
        // More than a tick late: go on from now instead of playing the missed
        // ticks back to back.
        scheduleStart_ = now + tickSeconds_;
        ticksSinceStart_ = 0;
        due = scheduleStart_;
    }
    return due;
}

void WriteRow(host::HostedMachine& machine, const SongRow& row) {
    machine.ClearParameters();
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i]) machine.SetParameter(static_cast<int>(i), *row[i]);
    }
}

}  // namespace player
