/*
 * Merges the song's ticks and the reaction's into one sequence in order of time. MakeNext compares
 * the next moment of each and builds `next_`; Pop advances the stride that tick came from, or both
 * when they coincide. Whatever changes a stride must end with MakeNext, or Next would return a
 * stale tick.
 */
#include "player/transport/TickSchedule.h"

#include <cmath>

namespace player {

TickSchedule::TickSchedule(const Song& song)
    : song_(&song), tempo_(TempoAt(song, 0)), songTicks_(StrideOf(tempo_, 0)) {
    MakeNext();
}

TickSchedule::TickSchedule(int tickMs, Tempo tempo) : tempo_(tempo), songTicks_{0, double(tickMs), 1000, 0} {
    MakeNext();
}

TickSchedule::Stride TickSchedule::StrideOf(Tempo tempo, double start) {
    return {start, 60, static_cast<double>(tempo.beatsPerMinute * tempo.ticksPerBeat), 0};
}

void TickSchedule::ReactEvery(Tempo tempo) {
    reactionTempo_ = tempo;
    reactionTicks_ = StrideOf(tempo, 0);
    MakeNext();
}

void TickSchedule::MakeNext() {
    const double songDue = songTicks_.Due();
    const double reactionDue = reactionTempo_ ? reactionTicks_.Due() : songDue;
    next_.number = number_;
    next_.tempo = tempo_;
    // With song ticks of 0.12 s and reaction ticks of 0.02 s, the tick at 0.10 s only reacts, and
    // a single tick at 0.12 s does both.
    next_.songTick = songDue <= reactionDue + kSameMoment;
    next_.reacts = std::fabs(songDue - reactionDue) <= kSameMoment || reactionDue < songDue;
    next_.row = next_.songTick && song_ ? row_ : kNoRow;
    next_.due = next_.songTick ? songDue : reactionDue;
    next_.seconds = next_.songTick ? songTicks_.Length() : reactionTicks_.Length();
}

void TickSchedule::Pop() {
    if (next_.songTick) {
        // Kept before the stride can change, since GoOnFrom needs the length of the tick just
        // played.
        lastSongTick_ = songTicks_.Length();
        ++songTicks_.count;
        if (song_) {
            row_ = RowAfter(*song_, row_);
            tempo_ = TempoAt(*song_, row_);
            // A row at another tick's length starts a stride of its own where the row before ends.
            Stride stride = StrideOf(tempo_, songTicks_.Due());
            // Equal denominators keep the stride and its count: 120 x 4 and 96 x 5 both make 480.
            if (stride.denominator != songTicks_.denominator) songTicks_ = stride;
        }
    }
    if (next_.reacts && reactionTempo_) ++reactionTicks_.count;
    ++number_;
    MakeNext();
}

void TickSchedule::GoOnFrom(double now) {
    songTicks_.start = now + lastSongTick_;
    songTicks_.count = 0;
    MakeNext();
}

}  // namespace player
