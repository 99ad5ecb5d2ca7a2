// Follows the pulse of a sound, hop by hop, from its onset strength, using
// only the hops so far. The tempo is the period whose autocorrelation of the
// onset strength (with a fading memory) scores best under a prior around 120
// beats a minute. The phase comes from a cumulative score over the onset
// strength (dynamic programming: each hop adds the best score a period or so
// back, penalised by how far off the period it lies), which stays high on
// the pulse's beats even where a beat has no hit: the latest beat is the best
// score of the last period, and the next falls a period after it.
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
    float ScoreAgo(size_t hops) const { return score_[(now_ + history_ - hops) % history_]; }
    void UpdateAutocorrelation(float strength);
    double PeriodScore(size_t lag) const;
    void ChoosePeriod();
    // The hop's cumulative score: its strength and the best predecessor's score.
    float CumulativeScore(float strength);

    double hopSeconds_;
    size_t shortestPeriod_, longestPeriod_;  // in hops: the fastest and the slowest tempo
    size_t history_;
    std::vector<float> strength_, score_;  // rings of the recent hops
    std::vector<double> autocorrelation_;  // by lag in hops, fading
    std::vector<double> prior_;            // by lag in hops
    std::vector<float> transition_;        // by distance in hops: how well it fits the period
    double transitionPeriod_ = 0;          // the period `transition_` was made for
    double fade_, silenceFade_;
    double recentStrength_ = 0;  // a fading sum: near zero after a long silence
    double period_ = 0;          // in hops; 0: none yet
    size_t now_ = 0;             // hops taken
    size_t lastBeat_ = 0;        // the hop of the last beat given
    bool beatGiven_ = false;
};

}  // namespace player::sound
