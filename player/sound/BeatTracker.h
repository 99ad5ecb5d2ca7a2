// Follows the pulse of a sound, hop by hop, from its onset strength, using
// only the hops so far. The tempo is the period whose autocorrelation of the
// onset strength (with a fading memory) scores best under a prior around 120
// beats a minute. The phase is the hop of the last period whose comb (its
// onset strength and that of the hops one, two and three periods before it,
// fading) is strongest: a beat without a hit keeps the strength of the
// others, an extra hit between beats has no comb behind it. Halfway from one
// beat to the next the next is placed a period after the best comb near the
// last beat, or after the best anywhere if that is far stronger (the pulse
// has moved), so a beat falls on every beat, hit or not.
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
    // The rings hold the last `history_` hops, hop n at n % history_.
    float StrengthAgo(size_t hops) const { return strength_[(now_ + history_ - hops) % history_]; }
    void UpdateAutocorrelation(float strength);
    double PeriodScore(size_t lag) const;
    void ChoosePeriod();
    // The comb of a beat `ago` hops back.
    double Comb(size_t ago) const;
    // Of the hops `from` to `to` back, the one whose comb is strongest, each
    // weighed by its nearness to `around` hops back if `around` is given.
    size_t StrongestComb(size_t from, size_t to, double around, double& comb) const;
    // Where the next beat falls, from the strongest comb near the last beat.
    void PlaceNextBeat();

    double hopSeconds_;
    size_t shortestPeriod_, longestPeriod_;  // in hops: the fastest and the slowest tempo
    size_t history_;
    std::vector<float> strength_;          // a ring of the recent hops
    std::vector<double> autocorrelation_;  // by lag in hops, fading, up to twice the longest period
    std::vector<double> scores_;           // by lag: each period's score, made anew every hop
    std::vector<double> prior_;            // by lag in hops
    double fade_, silenceFade_;
    double recentStrength_ = 0;  // a fading sum: near zero after a long silence
    double period_ = 0;          // in hops; 0: none yet
    size_t now_ = 0;             // hops taken
    size_t lastBeat_ = 0;        // the hop of the last beat given
    bool beatGiven_ = false;     // since the pulse was last found
    double nextBeat_ = -1;       // the hop the next beat falls on; below 0: not placed yet
};

}  // namespace player::sound
