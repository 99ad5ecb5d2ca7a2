// Song time for a render: frame K of a video stands at K frame periods (the
// display's timer, common/FramePeriod.h), and shows the machine after every
// tick due by then.
#pragma once

#include <cstdint>

#include "common/FramePeriod.h"

#include "player/song/SongPlayer.h"

namespace player {

// The frames of a video `seconds` long: every frame whose moment falls before its end.
uint64_t FramesFor(double seconds);

// The moment of frame `frame`, in seconds of song time.
inline double FrameSeconds(uint64_t frame) { return static_cast<double>(frame) / kFramesPerSecond; }

// Plays a song's ticks up to a moment of song time, calling the player's
// Advance exactly at the moments it names, so that the song's schedule is
// the player's alone.
class SongClock {
public:
    // Starts the song at time 0 with its first row. `player` must outlive the clock.
    explicit SongClock(SongPlayer& player);

    // Plays every tick due at or before `seconds`.
    void PlayUntil(double seconds);

private:
    SongPlayer& player_;
    double nextDue_;
};

}  // namespace player
