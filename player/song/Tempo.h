// A song's tempo as the host counts it: beats a minute and ticks a beat, the
// range of each that the host's master allows, how long one tick lasts, and
// when two moments of song time are one. Everything that reads, checks,
// writes or guesses a tempo takes it from here.
#pragma once

namespace player {

struct Tempo {
    int beatsPerMinute = 0;
    int ticksPerBeat = 0;
    bool operator==(const Tempo& other) const {
        return beatsPerMinute == other.beatsPerMinute && ticksPerBeat == other.ticksPerBeat;
    }
    bool operator!=(const Tempo& other) const { return !(*this == other); }
};

// The master's BPM and TPB ranges.
constexpr int kMinBeatsPerMinute = 16, kMaxBeatsPerMinute = 512;
constexpr int kMinTicksPerBeat = 1, kMaxTicksPerBeat = 32;
// The master's tempo in a new song: four ticks a beat at 126 beats a minute.
constexpr Tempo kHostDefaultTempo = {126, 4};

constexpr bool BeatsPerMinuteInRange(int beats) { return beats >= kMinBeatsPerMinute && beats <= kMaxBeatsPerMinute; }
constexpr bool TicksPerBeatInRange(int ticks) { return ticks >= kMinTicksPerBeat && ticks <= kMaxTicksPerBeat; }
constexpr bool InRange(const Tempo& tempo) {
    return BeatsPerMinuteInRange(tempo.beatsPerMinute) && TicksPerBeatInRange(tempo.ticksPerBeat);
}

// The length of one tick: 60 / (bpm × ticks per beat) seconds.
constexpr double TickSeconds(const Tempo& tempo) { return 60.0 / (tempo.beatsPerMinute * tempo.ticksPerBeat); }

// Two moments of song time this close are one. Tick moments are products of
// a tick count and a tick's length (a few sums of them at tempo changes), hop
// and frame moments products too: a tick due within this much after a
// frame's moment is due at that frame, a hop ending within it after a tick
// ended by that tick, a tick of the reaction this close to a song's row is
// that row's tick.
constexpr double kSameMoment = 1e-9;

// The tempo in range whose tick is nearest `tickSeconds`, for ticks that come
// without a song; of tempos with the same tick, four ticks a beat wins.
Tempo NearestTempo(double tickSeconds);

}  // namespace player
