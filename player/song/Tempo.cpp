/*
 * Finds a tempo for a measured tick length by trying every pair of beats and ticks in range.
 */
#include "player/song/Tempo.h"

#include <cmath>

namespace player {

Tempo NearestTempo(double tickSeconds) {
    Tempo nearest = kHostDefaultTempo;
    double distance = INFINITY;
    for (int ticksPerBeat = kMinTicksPerBeat; ticksPerBeat <= kMaxTicksPerBeat; ++ticksPerBeat) {
        for (int beatsPerMinute = kMinBeatsPerMinute; beatsPerMinute <= kMaxBeatsPerMinute; ++beatsPerMinute) {
            Tempo tempo = {beatsPerMinute, ticksPerBeat};
            double off = std::fabs(TickSeconds(tempo) - tickSeconds);
            // 480 beats at 1 tick, 240 at 2 and 120 at 4 all last 0.125 s; the tie goes to 120 at
            // 4.
            if (off < distance || (off == distance && ticksPerBeat == 4)) {
                distance = off;
                nearest = tempo;
            }
        }
    }
    return nearest;
}

}  // namespace player
