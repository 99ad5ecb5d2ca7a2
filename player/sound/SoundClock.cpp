/*
 * Turns the device's frame count into seconds and, once that count ends or fails, switches to the
 * stopwatch for good.
 */
#include "player/sound/SoundClock.h"

#include <algorithm>

namespace player::sound {

SoundClock::SoundClock(PlayedFrames played, int sampleRate, uint64_t frames, std::function<double()> stopwatch)
    : played_(std::move(played)), sampleRate_(sampleRate), frames_(frames), stopwatch_(std::move(stopwatch)) {
    stopwatchAtLast_ = stopwatch_();
}

double SoundClock::Seconds() {
    double now = stopwatch_();
    // Neither field changes after the switch, so elapsed time is not added twice.
    if (onStopwatch_) return lastSeconds_ + (now - stopwatchAtLast_);
    uint64_t frames = 0;
    if (!played_(frames)) {
        onStopwatch_ = true;
        return lastSeconds_ + (now - stopwatchAtLast_);
    }
    if (frames >= frames_) {
        frames = frames_;
        onStopwatch_ = true;
    }
    // sampleRate_ is a double, so 24000 frames at 48000 give 0.5, not 0.
    lastSeconds_ = std::max(lastSeconds_, frames / sampleRate_);
    stopwatchAtLast_ = now;
    return lastSeconds_;
}

}  // namespace player::sound
