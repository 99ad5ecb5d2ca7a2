// What the sound is doing at a tick, as a reaction reads it.
#pragma once

namespace player::sound {

struct SoundFeatures {
    // 0..1 after an adaptive gain, smoothed (fast attack, slower release):
    // the whole signal's loudness and that of its low, middle and high band.
    float level = 0, bass = 0, mid = 0, treble = 0;
    bool onset = false;  // a hit since the tick before
    bool beat = false;   // a beat of the tracked pulse since the tick before
};

}  // namespace player::sound
