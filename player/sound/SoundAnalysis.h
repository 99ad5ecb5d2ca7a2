// Analyses a whole sound once, ahead of play, into levels every hop (a fixed
// step of samples, about 6 ms) and the moments of its hits and beats. It
// reads the sound a block at a time and keeps only the features (20 bytes a
// hop, at most 56 while it analyses: 14 and 35 MB an hour), never the
// samples. The sound's future is known, so the features of a tick at time t
// describe the sound at t as heard: the levels of the hop whose window is
// centred an attack before t, the hits and beats whose moments came since
// the tick before. Play, render and bake give the same values for the same
// tick times.
//
//   SoundAnalysis analysis(*OpenWav(path).value);
//   SoundFeatures now = analysis.Between(previousTickSeconds, tickSeconds);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/sound/SoundFeatures.h"
#include "player/sound/SoundStream.h"

namespace player::sound {

class SoundAnalysis {
public:
    // Reads `sound` to its end. Throws std::bad_alloc if its features do not fit in memory.
    explicit SoundAnalysis(SoundStream& sound);

    // The features of a tick at `seconds` whose tick before was at
    // `previousSeconds` (below 0 for the first tick): the levels of the sound
    // at `seconds`, and onset and beat set if a hit or a beat fell after
    // `previousSeconds` and at or before `seconds`. Past the sound's end the
    // levels are 0 and nothing fires.
    SoundFeatures Between(double previousSeconds, double seconds) const;

    // The sound's length.
    double Seconds() const { return seconds_; }
    // The moments of the hits and of the beats, in order.
    const std::vector<double>& OnsetSeconds() const { return onsets_; }
    const std::vector<double>& BeatSeconds() const { return beats_; }
    // The tempo the beat tracker held at `seconds`, in beats a minute (0 where it holds none).
    double TempoAt(double seconds) const;

private:
    struct Hop {
        float level = 0, bass = 0, mid = 0, treble = 0;
        float tempo = 0;
    };
    // How many hops have ended at `seconds`.
    size_t HopsEndedBy(double seconds) const;

    double seconds_ = 0;
    double hopSeconds_ = 0;
    double levelAheadSeconds_ = 0;  // a hop's levels describe the sound this long before its end
    std::vector<Hop> hops_;  // hop n ends at n + 1 hop lengths
    std::vector<double> onsets_, beats_;  // the moments of the hits and of the beats, in order
};

}  // namespace player::sound
