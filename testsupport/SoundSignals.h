// Sounds the analysis tests make, with the truth known: hits of several kinds
// at chosen moments, over noise and a steady tone; pulses at a tempo; tones.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "testsupport/SoundInMemory.h"

namespace player::sound::testing {

enum class HitKind { Click, Kick, Snare, Pluck };

struct Hit {
    double seconds;
    HitKind kind;
    float loudness;  // the hit's peak, 0..1
};

// A mono sound `seconds` long at `sampleRate`.
Sound Silence(double seconds, int sampleRate = 44100);

// Adds each hit, starting at its moment.
void AddHits(Sound& sound, const std::vector<Hit>& hits, std::mt19937& random);
// Adds white noise and a sine of `hz`, each with its RMS.
void AddNoise(Sound& sound, float rms, std::mt19937& random);
void AddTone(Sound& sound, double hz, float amplitude);

// `count` hits of every kind in turn, 150 to 400 ms apart, of loudness 0.3 to 1.
std::vector<Hit> MixedHits(int count, double firstSeconds, std::mt19937& random);

// A pulse of kicks at `beatsPerMinute` for `seconds`, with the beats of
// `missing` left out and half-beat hits added after those of `doubled` (beat
// numbers from 0). The beats' moments go to `beats`.
std::vector<Hit> Pulse(double beatsPerMinute, double seconds, const std::vector<int>& missing,
                       const std::vector<int>& doubled, std::vector<double>& beats);

}  // namespace player::sound::testing
