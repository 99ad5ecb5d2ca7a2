// One tick of a run: the record the schedule makes and every step of the
// tick's pipeline reads (the sound's features, the rules, the changes by hand,
// the machine, the take, the bake, the tick log, the meters), so that no part
// keeps a count or a clock of its own. A tick's moment is a product of a tick
// count and a tick's length from the start of its tempo's stretch, never a
// running sum of lengths, so one tolerance (kSameMoment) serves every
// comparison of moments.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/song/Tempo.h"

namespace player {

// The row of a tick that plays none of a song's.
constexpr size_t kNoRow = SIZE_MAX;

struct Tick {
    uint64_t number = 0;  // from 0, every tick of the run
    // The song's row it plays; kNoRow without a song, and on a tick of the reaction alone.
    size_t row = kNoRow;
    // The song's tick (one of its rows, or without a song one of the steady
    // ticks): it carries the song's cells and the changes by hand.
    bool songTick = true;
    // The reaction's tick: the rules read the sound at its moment and the
    // reacting parameters get their values.
    bool reacts = true;
    Tempo tempo;         // the song's tempo at this tick; without a song, the tempo nearest its ticks
    double seconds = 0;  // the tick's length: its tempo's, or the reaction's own
    double due = 0;      // its moment in seconds of song time, from the run's start
};

}  // namespace player
