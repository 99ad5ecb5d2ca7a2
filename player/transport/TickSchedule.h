// The one schedule of a run's ticks: the song's rows, each at its own tempo,
// the loop repeated (without a song, a tick every --tick-ms), and, when the
// reaction ticks on its own, its ticks on and between them. Every run takes
// its ticks from here; the runs differ only in the clock that says when a tick
// is due and in what the ticks go to.
//
//   TickSchedule schedule(song);
//   schedule.ReactEvery(kReactionTempo);  // the reaction's own tick, 20 ms
//   while (schedule.Next().due <= now + kSameMoment) {
//       pipeline.Play(schedule.Next(), now);
//       schedule.Pop();
//   }
#pragma once

#include <optional>

#include "player/song/Song.h"
#include "player/transport/Tick.h"

namespace player {

class TickSchedule {
public:
    // The song's rows from its first, at 0 s. `song` must outlive the
    // schedule and have at least one row; from the loop's last row the song
    // goes on at the loop's start.
    explicit TickSchedule(const Song& song);
    // Without a song: a tick every `tickMs` milliseconds from 0 s, said to be
    // at `tempo` (the nearest one, as a recording writes it).
    TickSchedule(int tickMs, Tempo tempo);

    // The reaction reads the sound on ticks of its own, one every tick of
    // `tempo` from 0 s: one at a song tick's moment is that tick, the others
    // carry the reacting values alone. Without it every song tick is the
    // reaction's.
    void ReactEvery(Tempo tempo);
    // The reaction's own tempo, if it has one.
    const std::optional<Tempo>& ReactionTempo() const { return reactionTempo_; }

    // The tick to play next; Pop moves on to the one after it.
    const Tick& Next() const { return next_; }
    void Pop();

    // On the host's clock, for a caller that is still behind once a tick has
    // played: the song's ticks go on from a tick's length after `now`, as the
    // host's player does after a stall, instead of coming back to back.
    void GoOnFrom(double now);

private:
    // Ticks of one length from a moment on: tick n at start + n x length,
    // the length a ratio of whole numbers (60 / (bpm x ticks a beat), or
    // milliseconds / 1000), so each moment is a product, rounded once.
    struct Stride {
        double start = 0;
        double numerator = 0, denominator = 1;
        uint64_t count = 0;  // the ticks of the stride played
        double Due() const { return start + static_cast<double>(count) * numerator / denominator; }
        double Length() const { return numerator / denominator; }
    };
    static Stride StrideOf(Tempo tempo, double start);
    void MakeNext();

    const Song* song_ = nullptr;  // null: steady ticks
    size_t row_ = 0;               // the song's next row
    Tempo tempo_;                  // the next song tick's tempo
    Stride songTicks_;
    double lastSongTick_ = 0;      // the length of the song tick played last
    std::optional<Tempo> reactionTempo_;
    Stride reactionTicks_;
    uint64_t number_ = 0;
    Tick next_;
};

}  // namespace player
