// What the player's window says is playing: the song's file and the machine
// instance in the title, the position and the loop in the status bar. No
// window here.
#pragma once

#include <cstdint>
#include <string>

#include "player/song/Song.h"
#include "player/transport/TickExchange.h"

namespace player {

struct NowPlaying {
    const Song* song = nullptr;  // null: ticks without a song
    std::string songFile;        // as the command line named it; the title shows its file name
    std::string instance;        // the machine instance the song is played into
    double tickSeconds = 0;      // without a song: the ticks' length
};

// "demo.song, QVR Glintwheel - glintwheel-host"; "no song, ..." without one.
std::string PlayingTitle(const NowPlaying& playing);

// "tick 245 of 800, 30.6 s of 100.0 s, loops from tick 0": the row playing
// (from 0) of the rows played once through, and the song time at its start;
// without a song, the ticks and the seconds they took.
std::string PositionText(const NowPlaying& playing, const PlayPosition& position);

// The longest position text the song gives: its last row's.
std::string LongestPositionText(const NowPlaying& playing);

}  // namespace player
