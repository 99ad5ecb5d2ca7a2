/*
 * Turns the device's frame counts into seconds, and hands over to the stopwatch for good once a
 * count reaches the end or a query fails.
 */
#include "player/sound/SoundClock.h"

#include <algorithm>

namespace player::sound {

SoundClock::SoundClock(PlayedFrames played, int sampleRate, uint64_t frames, double periodSeconds,
                       std::function<double()> stopwatch)
    : played_(std::move(played)),
      sampleRate_(sampleRate),
      frames_(frames),
      period_(periodSeconds),
      stopwatch_(std::move(stopwatch)) {
    stopwatchAtLast_ = stopwatch_();
}

double SoundClock::Seconds() {
    double now = stopwatch_();
    // Neither member changes after the switch, so the pair stays a fixed anchor.
    if (onStopwatch_) return lastSeconds_ + (now - stopwatchAtLast_);
    Count count;
    if (!played_(count)) {
        onStopwatch_ = true;
        return lastSeconds_ + (now - stopwatchAtLast_);
    }
    double seconds;
    if (count.frames >= frames_) {
        seconds = frames_ / sampleRate_;
        onStopwatch_ = true;
    } else {
        // At 48000 Hz and a 0.01 s period, 48000 frames counted 0.004 s ago give 1.004; the same
        // count 0.02 s later gives 1.01.
        if (count.frames != counted_) {
            counted_ = count.frames;
            countedAt_ = now - count.secondsAgo;
        }
        // The device plays on between its counts; before its first frame nothing plays.
        seconds = counted_ ? counted_ / sampleRate_ + std::clamp(now - countedAt_, 0.0, period_) : 0;
    }
    // A new count can fall short of the last extrapolation; the clock then holds.
    lastSeconds_ = std::max(lastSeconds_, seconds);
    stopwatchAtLast_ = now;
    return lastSeconds_;
}

}  // namespace player::sound
