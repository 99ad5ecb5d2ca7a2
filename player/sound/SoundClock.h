// The song's clock while a sound plays live: the seconds of the sound the
// device has played, so that the ticks, and the picture with them, follow
// what is heard and never drift from it. It starts with the first frame the
// device plays, and between the device's counts (a period apart) runs on
// with the counter, for at most a period. Past the sound's end, and from
// the moment the device stops answering, the performance counter carries
// the clock on from where the sound was. Tick thread.
#pragma once

#include <cstdint>
#include <functional>

namespace player::sound {

// The most the picture may be moved against the sound, either way, for a
// projector or a sound system that adds its own delay (--av-offset, and the
// field beside the sound's meters).
constexpr int kMostAvOffsetMs = 1000;

class SoundClock {
public:
    // What the device says it has played: the sample frames, and how long
    // before the question it counted them.
    struct Count {
        uint64_t frames = 0;
        double secondsAgo = 0;
    };
    // Asks the device; false when it cannot tell.
    using PlayedFrames = std::function<bool(Count& count)>;

    // `frames` of the sound at `sampleRate`, on a device that counts every
    // `periodSeconds`; `stopwatch` gives seconds on the performance counter.
    SoundClock(PlayedFrames played, int sampleRate, uint64_t frames, double periodSeconds,
               std::function<double()> stopwatch);

    // Seconds of the sound played: 0 until the device plays its first frame,
    // never less than the last answer. A device whose count stands still
    // holds the clock a period after its last count.
    double Seconds();

private:
    PlayedFrames played_;
    double sampleRate_;
    uint64_t frames_;
    double period_;
    std::function<double()> stopwatch_;
    bool onStopwatch_ = false;  // the sound is over, or the device failed
    double lastSeconds_ = 0;    // the clock's last answer
    double stopwatchAtLast_ = 0;
    uint64_t counted_ = 0;      // the device's latest count, and when it made it, on the stopwatch
    double countedAt_ = 0;
};

}  // namespace player::sound
