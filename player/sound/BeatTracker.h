// Follows the pulse of a sound, hop by hop, from its onset strength, using
// only the hops so far. The tempo is the period whose autocorrelation of the
// onset strength (with a fading memory) scores best under a prior around 120
// beats a minute; the phase comes from a cumulative score over the onset
// strength (dynamic programming: each hop's best predecessor about a period
// back). Halfway from one beat to the next, the next is predicted from that
// score, so a beat falls where the pulse says even where no hit is heard.
#pragma once

#include <cstddef>
#include <vector>

namespace player::sound {

class BeatTracker {
public:
    explicit BeatTracker(double hopSeconds);

    // Takes the next hop's onset strength; true if a beat falls on this hop.
    bool Take(float strength);
    // The tempo held, in beats a minute; 0 before one is found.
    double BeatsPerMinute() const;

private:
    // The ring buffers hold the last `history_` hops; hop n is at n % history_.
    float StrengthAgo(size_t hops) const { return strength_[(now_ + history_ - hops) % history_]; }
    float ScoreAgo(size_t hops) const { return score_[(now_ + history_ - hops) % history_]; }
    void UpdateAutocorrelation(float strength);
    void ChoosePeriod();
    // The best cumulative score a beat `ahead` hops from now could inherit from the hops so far.
    double InheritedScore(double ahead) const;
    void PredictNextBeat();

    double hopSeconds_;
    size_t shortestPeriod_, longestPeriod_;  // in hops: the fastest and the slowest tempo
    size_t history_;
    std::vector<float> strength_, score_;  // rings of the recent hops
    std::vector<double> autocorrelation_;  // by lag in hops, fading
    double fade_;
    double recentStrength_ = 0;  // fading sum: zero after long silence
    double period_ = 0;          // in hops; 0: none yet
    size_t now_ = 0;             // hops taken
    double nextBeat_ = -1;       // the hop the next beat falls on; -1: not predicted yet
    double lastBeat_ = -1;
};

}  // namespace player::sound
