// Finds hits, hop by hop, from the spectral flux of the log magnitude: how
// much the spectrum rose since the hop before, summed over the bins where it
// rose. A hit is a flux above an adaptive threshold, the median of the
// recent flux plus an offset, with a least gap between two hits. Only the
// hops so far are used: a hit is found at the hop that first shows it.
#pragma once

#include <cstddef>
#include <vector>

namespace player::sound {

class OnsetDetector {
public:
    // `bins` magnitudes a hop, every `hopSeconds`.
    OnsetDetector(size_t bins, double hopSeconds);

    // Takes one hop's magnitudes, squared (the log of a square is twice the
    // log, and spares a square root a bin); true if the hop shows a hit.
    bool Take(const std::vector<float>& squaredMagnitudes);
    // The last hop's onset strength: its flux above the recent median, for the beat tracker.
    float Strength() const { return strength_; }

private:
    float Median() const;

    std::vector<float> logs_[2];  // the two hops before's log magnitudes, hop n at n % 2
    std::vector<float> log_;      // this hop's
    size_t next_ = 0;
    std::vector<float> recent_;   // the recent hops' flux, a ring
    size_t recentNext_ = 0;
    size_t recentCount_ = 0;
    mutable std::vector<float> sorted_;
    float peak_ = 0;  // the largest squared magnitude lately: the floor of the logs follows it
    float peakFall_;
    float trail_ = 0;  // the last rise, fading
    float trailFall_;
    size_t gapHops_;
    size_t sinceHit_;
    bool armed_ = true;  // the flux went below the threshold since the last hit
    float strength_ = 0;
};

}  // namespace player::sound
