// Finds hits from the spectral flux of the log magnitude: how far each bin
// rose above the loudest of it and its two neighbours in the last 50 ms,
// averaged over the bins. A hit is a flux above the median of the last 0.4 s
// plus an offset and above the fading trail of the last rise, at least 50 ms
// after the hit before, that raises some quarter-octave band by 2 dB and is
// louder than -56 dB of full scale. The whole sound is known before it plays,
// so a hit's moment is taken from its flux's peak in the hops after the one
// that first shows it, less the delay of the window: the moment it is heard.
#pragma once

#include <cstddef>
#include <vector>

namespace player::sound {

class OnsetDetector {
public:
    // Hops of a spectrum of `bins` bins `binHz` apart (bin 0 at 0 Hz) every
    // `hopSeconds`, made with a window of `windowSeconds`; room is made for `expectedHops`.
    OnsetDetector(size_t bins, double binHz, double hopSeconds, double windowSeconds, size_t expectedHops);

    // Takes one hop's squared magnitudes, a full-scale sine's peak 1, and its RMS.
    void Take(const std::vector<float>& squaredMagnitudes, float rms);

    // After the last hop: the moments of the hits, in seconds from the sound's start, in order.
    std::vector<double> Onsets() const;
    // Every hop's onset strength, its flux above the median before it, for the
    // beat tracker; hop n's describes the moment (n + 1) hops less DelaySeconds().
    std::vector<float> Strength() const;
    double DelaySeconds() const { return delaySeconds_; }

private:
    void TakeMedian(float flux);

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
    std::vector<float> median_;  // by hop: the median of the flux of the kMedianSeconds before it
    std::vector<float> recent_;  // the flux of those seconds before the next hop, in order
    std::vector<float> rise_;  // by hop: the largest rise of a band, in natural log units
    std::vector<float> rms_;   // by hop
};

}  // namespace player::sound
