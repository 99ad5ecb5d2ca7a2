// Finds hits from the spectral flux of the log magnitude: how far each bin
// rose above the loudest of it and its two neighbours in the last 50 ms,
// averaged over the bins. A hit is a flux above the median of the last 0.4 s
// plus an offset and above the fading trail of the last rise, at least 50 ms
// after the hit before, that raises some quarter-octave band by 2 dB and is
// louder than -56 dB of full scale. The whole sound is known before it plays,
// so a hit's moment is taken from its flux's peak in the hops after the one
// that first shows it, less the delay of the window: the moment it is heard.
//
// A note that swells out of the one before it, as legato strings' do, rises
// too slowly for that flux: within 50 ms the ensemble's own beating is as
// large. Such a note is found where each bin's mean log magnitude over the
// next 50 ms most exceeds its mean (and its neighbours') over the 50 ms
// before, up to 8 kHz (above, a violin's vibrato moves its partials by more
// than a bin), by more than the median of that difference lately and an
// offset: a swell found where no hit is near.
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
    // The median of the last values taken, as nth_element's middle of them would give it.
    class RunningMedian {
    public:
        explicit RunningMedian(size_t reach) : reach_(reach) {}
        float Median() const { return sorted_.empty() ? 0 : sorted_[sorted_.size() / 2]; }
        void Take(float value);

    private:
        size_t reach_;
        std::vector<float> last_;    // the values, the oldest at next_ once full
        size_t next_ = 0;
        std::vector<float> sorted_;  // the same, in order
    };

    void TakeSwell();
    // The swells' moments, each far enough from every one of `hits` (in order).
    std::vector<double> Swells(const std::vector<double>& hits) const;

    double hopSeconds_, delaySeconds_;
    std::vector<size_t> bandEdges_;  // band b is the bins bandEdges_[b] to below bandEdges_[b + 1]
    float peak_ = 0;  // the largest squared magnitude lately: the floor of the bins' logs follows it
    float peakFall_;
    std::vector<float> log_;                 // this hop's bins' log magnitudes
    std::vector<float> reference_;           // by bin: the loudest of it and its neighbours in the hops before
    std::vector<std::vector<float>> past_;   // those hops' bins, each the loudest of it and its neighbours
    std::vector<float> bands_;               // this hop's bands' log magnitudes
    std::vector<std::vector<float>> before_;  // the two hops before's, hop n at n % 2
    std::vector<float> flux_;    // by hop
    std::vector<float> median_;  // by hop: the median of the flux of the kMedianSeconds before it
    RunningMedian fluxBefore_;
    std::vector<float> rise_;  // by hop: the largest rise of a band, in natural log units
    std::vector<float> rms_;   // by hop
    // The swells: the bins' logs of the hops of the last 50 ms, hop n's at
    // n % their count, and the means of those logs up to each of the last
    // hops, hop n's at n % (count + 1).
    size_t swellTop_;  // the bins from bandEdges_.front() to below this one
    std::vector<std::vector<float>> swellLogs_, swellMeans_;
    std::vector<float> swell_;        // by hop: how far the means of the 50 ms after it rose over those up to it
    std::vector<float> swellMedian_;  // by hop: the median of the swell of the kMedianSeconds before it
    RunningMedian swellBefore_;
};

}  // namespace player::sound
