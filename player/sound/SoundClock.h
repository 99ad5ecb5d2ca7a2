// The song's clock while a sound plays live: the seconds of the sound the
// device has played, so that the ticks, and the picture with them, follow
// what is heard and never drift from it. Past the sound's end, and from the
// moment the device stops answering, the performance counter carries the
// clock on from where the sound was. Tick thread.
#pragma once

#include <cstdint>
#include <functional>

namespace player::sound {

class SoundClock {
public:
    // Asks the device how many sample frames it has played; false when it cannot tell.
    using PlayedFrames = std::function<bool(uint64_t& frames)>;

    // `frames` of the sound at `sampleRate`; `stopwatch` gives seconds on the
    // performance counter.
    SoundClock(PlayedFrames played, int sampleRate, uint64_t frames, std::function<double()> stopwatch);

    // Seconds of the sound played: 0 until the device starts, never less than
    // the last answer. A device whose count stands still holds the clock.
    double Seconds();

private:
    PlayedFrames played_;
    double sampleRate_;
    uint64_t frames_;
    std::function<double()> stopwatch_;
    bool onStopwatch_ = false;  // the sound is over, or the device failed
    double lastSeconds_ = 0;    // the clock's last answer
    double stopwatchAtLast_ = 0;
};

}  // namespace player::sound
