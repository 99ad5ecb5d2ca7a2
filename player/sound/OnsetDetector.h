// Finds hits from the spectral flux of a log-compressed filterbank: the
// spectrum summed into quarter-octave bands, each band's magnitude compressed
// (logarithmic above a floor that follows the loudest band lately, linear and
// so nearly silent below it), and how much the bands rose against the
// loudest of each and its neighbours two hops before, summed over the bands
// that rose (the flux). A hit is a peak of the flux: the largest within 30 ms
// either side, above the median of the flux around it plus an offset, with
// some band rising by at least 2 dB, above what is left of the hit before,
// and at least 30 ms after it. The whole sound is known before it plays, so
// the peaks are picked with the hops after them in view, and each hit's
// moment is its flux peak's, less the delay of the window.
#pragma once

#include <cstddef>
#include <vector>

namespace player::sound {

class OnsetDetector {
public:
    // Hops of a spectrum of `bins` bins `binHz` apart (bin 0 at 0 Hz) every
    // `hopSeconds`, made with a window of `windowSeconds`.
    OnsetDetector(size_t bins, double binHz, double hopSeconds, double windowSeconds);

    // Takes one hop's squared magnitudes, a full-scale sine's peak 1.
    void Take(const std::vector<float>& squaredMagnitudes);

    // After the last hop: the moments of the hits, in seconds from the sound's start, in order.
    std::vector<double> Onsets() const;
    // Every hop's onset strength, its flux above the median around it, and the
    // moment that hop's flux describes: the beat tracker's input.
    std::vector<float> Strength() const;
    double StrengthDelaySeconds() const { return delaySeconds_; }

private:
    float MedianBefore(size_t hop) const;

    double hopSeconds_, delaySeconds_;
    std::vector<size_t> bandEdges_;  // band b is the bins bandEdges_[b] to below bandEdges_[b + 1]
    float peak_ = 0;  // the largest squared magnitude lately: the floor of the bins' logs follows it
    float peakFall_;
    std::vector<float> log_;                 // this hop's bins' log magnitudes
    std::vector<float> reference_;           // by bin: the loudest of it and its neighbours in the hops before
    std::vector<std::vector<float>> past_;   // those hops' bins, each the loudest of it and its neighbours
    std::vector<float> bands_;               // this hop's bands' log magnitudes
    std::vector<std::vector<float>> before_;  // the two hops before's, hop n at n % 2
    std::vector<float> flux_;  // by hop
    std::vector<float> rise_;  // by hop: the largest rise of a band, in natural log units
};

}  // namespace player::sound
