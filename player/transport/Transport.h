// A run's ticks: the schedule's ticks, each played through the pipeline when
// the run's clock reaches it. A render plays the ticks due by each frame's
// moment, a bake those before the sound's end, the tick thread those due by
// the play's clock.
#pragma once

#include "player/transport/TickPipeline.h"
#include "player/transport/TickSchedule.h"

namespace player {

// What a caller more than a tick late gets. On the host's clock the schedule
// goes on from then, as the host's player does after a stall. Following a
// sound, every tick keeps its moment in the sound instead: the ticks missed
// are played one after the other until the schedule has caught up.
enum class Lateness { GoOnFromNow, CatchUp };

class Transport {
public:
    // `schedule` and `pipeline` must outlive the transport.
    Transport(TickSchedule& schedule, TickPipeline& pipeline) : schedule_(schedule), pipeline_(pipeline) {}

    // Plays every tick due by `seconds` (within kSameMoment), each at
    // `seconds`. False once the pipeline has failed.
    bool PlayUntil(double seconds);
    // Plays every tick that starts before `seconds` (by more than kSameMoment), each at its own moment.
    bool PlayBefore(double seconds);

    // The tick thread: plays the next tick if it is due at `now` and returns
    // when the one after it is due, already past while ticks missed wait.
    double Advance(double now, Lateness lateness);

private:
    TickSchedule& schedule_;
    TickPipeline& pipeline_;
};

}  // namespace player
