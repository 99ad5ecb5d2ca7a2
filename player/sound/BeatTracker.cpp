#include "player/sound/BeatTracker.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

#include <unsupported/Eigen/FFT>

namespace player::sound {
namespace {

constexpr double kFastestBpm = 200;
constexpr double kSlowestBpm = 60;
constexpr double kPriorBpm = 120;
constexpr double kPriorOctaves = 1;  // the prior's width
// The music has stopped after this long without a hit (2 s, and a little for a hit's own spread).
constexpr double kSilenceSeconds = 2.1;
constexpr double kFrameSeconds = 1;  // a tempo every second
constexpr double kReachSeconds = 3;  // from the onset strength this far either side
constexpr int kTeeth = 4;            // the comb's teeth: one to four periods
// The Viterbi path: a change of tempo by this many octaves costs as much as a
// frame's score falling by a factor of e.
constexpr double kTempoSteadiness = 0.15;
constexpr double kTightness = 100;  // how strongly a beat's gap keeps to the period (Ellis' alpha)

struct Stretch {
    size_t first, last;  // hops
};

// The parabola through three neighbours' values: where its peak lies, from -0.5 to 0.5 off the middle.
double PeakOffset(double before, double middle, double after) {
    double curvature = before - 2 * middle + after;
    if (curvature >= 0) return 0;
    return std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
}

class Tracker {
public:
    Tracker(const std::vector<float>& strength, double hopSeconds)
        : strength_(strength),
          hopSeconds_(hopSeconds),
          shortest_(static_cast<size_t>(60 / kFastestBpm / hopSeconds)),
          longest_(static_cast<size_t>(std::ceil(60 / kSlowestBpm / hopSeconds))),
          lags_(longest_ - shortest_ + 1) {
        for (size_t lag = shortest_; lag <= longest_; ++lag) {
            double octaves = std::log2(60 / (lag * hopSeconds) / kPriorBpm) / kPriorOctaves;
            prior_.push_back(std::exp(-0.5 * octaves * octaves));
        }
        change_.resize(lags_ * lags_);
        for (size_t i = 0; i < lags_; ++i)
            for (size_t j = 0; j < lags_; ++j) {
                double octaves = std::log2(double(shortest_ + i) / (shortest_ + j));
                change_[i * lags_ + j] = octaves * octaves / (kTempoSteadiness * kTempoSteadiness);
            }
        fft_.SetFlag(Eigen::FFT<double>::HalfSpectrum);
    }

    // The period, in hops, every frame of the stretch.
    std::vector<double> Periods(const Stretch& stretch) {
        std::vector<std::vector<double>> scores;
        for (size_t centre = stretch.first; centre <= stretch.last; centre += Frame()) {
            const std::vector<double> ac = Autocorrelation(stretch, centre);
            std::vector<double> score(lags_);
            double total = 0;
            for (size_t i = 0; i < lags_; ++i) {
                size_t lag = shortest_ + i;
                double comb = 0;
                for (int k = 1; k <= kTeeth; ++k) {
                    double best = 0;
                    for (int p = 1 - k; p <= k - 1; ++p) best = std::max(best, ac[k * lag + p]);
                    comb += best;
                }
                score[i] = prior_[i] * comb;
                total += score[i];
            }
            for (double& s : score) s = total > 0 ? s / total * lags_ : 0;  // 1 on average
            scores.push_back(std::move(score));
        }
        // The Viterbi path: each frame's score in logs, a change of tempo costing its octaves squared.
        const size_t frames = scores.size();
        std::vector<double> total(lags_), before(lags_);
        std::vector<std::vector<uint16_t>> from(frames, std::vector<uint16_t>(lags_));
        for (size_t f = 0; f < frames; ++f) {
            std::swap(before, total);
            for (size_t i = 0; i < lags_; ++i) {
                double own = std::log(std::max(1e-6, scores[f][i]));
                if (f == 0) {
                    total[i] = own;
                    continue;
                }
                double best = -1e300;
                for (size_t j = 0; j < lags_; ++j) {
                    double value = before[j] - change_[i * lags_ + j];
                    if (value > best) {
                        best = value;
                        from[f][i] = static_cast<uint16_t>(j);
                    }
                }
                total[i] = own + best;
            }
        }
        // Each frame's period refined on its autocorrelation, made again rather than kept for the whole stretch.
        std::vector<double> periods(frames);
        size_t state = std::max_element(total.begin(), total.end()) - total.begin();
        for (size_t f = frames; f-- > 0;) {
            periods[f] = Refine(Autocorrelation(stretch, stretch.first + f * Frame()), shortest_ + state);
            if (f > 0) state = from[f][state];
        }
        return periods;
    }

    // The onset strength's autocorrelation over the hops within kReachSeconds
    // of `centre` and within the stretch, at lags 0 to four longest periods
    // and a little: the inverse FFT of the power spectrum of those hops,
    // padded with zeros so that no lag wraps round.
    std::vector<double> Autocorrelation(const Stretch& stretch, size_t centre) {
        const size_t reach = static_cast<size_t>(kReachSeconds / hopSeconds_ + 0.5);
        const size_t from = centre > stretch.first + reach ? centre - reach : stretch.first;
        const size_t to = std::min(stretch.last, centre + reach);
        const size_t lags = kTeeth * longest_ + kTeeth + 2;
        size_t size = 1;
        while (size < to - from + 1 + lags) size *= 2;
        std::vector<double> padded(size, 0.0);
        std::copy(strength_.begin() + from, strength_.begin() + to + 1, padded.begin());
        fft_.fwd(spectrum_, padded);
        for (std::complex<double>& bin : spectrum_) bin = std::norm(bin);
        std::vector<double> ac;
        fft_.inv(ac, spectrum_, size);
        ac.resize(lags);
        // The transform's rounding leaves some 1e-16 of the energy where the sum is 0.
        const double least = ac[0] * 1e-12;
        for (double& value : ac)
            if (std::fabs(value) <= least) value = 0;
        return ac;
    }

    // The period finer than a hop: a least-squares fit of the autocorrelation's peaks near its multiples.
    double Refine(const std::vector<double>& ac, size_t lag) const {
        double weighted = 0, weights = 0;
        for (int k = 1; k <= kTeeth; ++k) {
            size_t around = k * lag, peak = around;
            for (size_t l = around - std::min<size_t>(around - 1, k); l <= around + k && l + 1 < ac.size(); ++l)
                if (ac[l] > ac[peak]) peak = l;
            if (peak + 1 >= ac.size()) break;
            weighted += k * (peak + PeakOffset(ac[peak - 1], ac[peak], ac[peak + 1]));
            weights += k * k;
        }
        return weights > 0 ? weighted / weights : lag;
    }

    // The beats of the stretch, as hops, by dynamic programming over the onset strength.
    std::vector<size_t> Beats(const Stretch& stretch, const std::vector<double>& periods) const {
        const size_t hops = stretch.last - stretch.first + 1;
        double mean = 0, square = 0;
        for (size_t n = stretch.first; n <= stretch.last; ++n) {
            mean += strength_[n] / hops;
            square += strength_[n] * strength_[n] / hops;
        }
        const double deviation = std::sqrt(std::max(1e-12, square - mean * mean));
        std::vector<double> score(hops);
        std::vector<long> previous(hops, -1);
        std::vector<double> cost;  // by gap: how far it is from the period
        double costPeriod = 0;     // the period `cost` is for
        for (size_t i = 0; i < hops; ++i) {
            double period = PeriodAt(periods, i);
            double own = strength_[stretch.first + i] / deviation;
            double best = 0;
            size_t nearest = std::max<size_t>(1, static_cast<size_t>(period / 2));
            size_t farthest = static_cast<size_t>(2 * period);
            if (period != costPeriod) {
                cost.resize(farthest + 1);
                for (size_t gap = nearest; gap <= farthest; ++gap) {
                    double off = std::log(gap / period);
                    cost[gap] = kTightness * off * off;
                }
                costPeriod = period;
            }
            for (size_t gap = nearest; gap <= farthest && gap <= i; ++gap) {
                double value = score[i - gap] - cost[gap];
                if (previous[i] < 0 || value > best) {
                    best = value;
                    previous[i] = static_cast<long>(i - gap);
                }
            }
            score[i] = own + best;
        }
        // Traced back from the best hop of the last period.
        double lastPeriod = periods.back();
        size_t end = hops - 1, start = hops > lastPeriod ? hops - static_cast<size_t>(lastPeriod) : 0;
        for (size_t i = start; i < hops; ++i)
            if (score[i] > score[end]) end = i;
        std::vector<size_t> beats;
        for (long i = static_cast<long>(end); i >= 0; i = previous[i]) beats.push_back(stretch.first + i);
        std::reverse(beats.begin(), beats.end());
        return beats;
    }

    // The period `offset` hops into a stretch: its nearest frame's.
    double PeriodAt(const std::vector<double>& periods, size_t offset) const {
        return periods[std::min(periods.size() - 1, (offset + Frame() / 2) / Frame())];
    }

private:
    size_t Frame() const { return static_cast<size_t>(kFrameSeconds / hopSeconds_ + 0.5); }

    const std::vector<float>& strength_;
    double hopSeconds_;
    size_t shortest_, longest_, lags_;  // the periods, in hops, and how many
    std::vector<double> prior_;         // by period
    std::vector<double> change_;        // the cost of going from period j to period i, at i x lags_ + j
    Eigen::FFT<double> fft_;
    std::vector<std::complex<double>> spectrum_;
};

}  // namespace

Pulse TrackPulse(const std::vector<float>& strength, const std::vector<double>& hits, double hopSeconds,
                 double delaySeconds) {
    Pulse pulse;
    pulse.tempo.assign(strength.size(), 0.0f);
    if (strength.empty() || hits.empty()) return pulse;
    auto hopOf = [&](double seconds) {
        double hop = std::round((seconds + delaySeconds) / hopSeconds - 1);
        return static_cast<size_t>(std::clamp(hop, 0.0, static_cast<double>(strength.size() - 1)));
    };
    Tracker tracker(strength, hopSeconds);
    std::vector<Stretch> stretches;
    for (size_t i = 0; i < hits.size(); ++i) {
        if (i == 0 || hits[i] - hits[i - 1] > kSilenceSeconds) stretches.push_back({hopOf(hits[i]), 0});
        stretches.back().last = hopOf(hits[i]);
    }
    for (const Stretch& stretch : stretches) {
        // Too short to hold two beats at the slowest tempo: no pulse.
        if ((stretch.last - stretch.first) * hopSeconds < 2 * 60 / kSlowestBpm) continue;
        std::vector<double> periods = tracker.Periods(stretch);
        // The tempo is held through the stretch and the silence after it.
        const size_t silence = static_cast<size_t>(kSilenceSeconds / hopSeconds);
        for (size_t n = stretch.first; n <= std::min(strength.size() - 1, stretch.last + silence); ++n)
            pulse.tempo[n] = static_cast<float>(60 / (tracker.PeriodAt(periods, n - stretch.first) * hopSeconds));
        // Each beat at its hop's peak of the onset strength, between hops.
        for (size_t hop : tracker.Beats(stretch, periods)) {
            double fine = hop > 0 && hop + 1 < strength.size()
                              ? PeakOffset(strength[hop - 1], strength[hop], strength[hop + 1]) : 0;
            pulse.beats.push_back(std::max(0.0, (hop + 1 + fine) * hopSeconds - delaySeconds));
        }
    }
    return pulse;
}

}  // namespace player::sound
