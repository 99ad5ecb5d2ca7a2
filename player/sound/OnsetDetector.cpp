#include "player/sound/OnsetDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace player::sound {
namespace {

// The bands a hit must raise by 2 dB: quarter octaves from 20 Hz to 16 kHz, each at least a bin wide.
constexpr double kLowestHz = 20, kHighestHz = 16000;
constexpr double kBandsAnOctave = 4;
constexpr float kLeastRise = 0.23f;  // 2 dB, in natural log units of a magnitude
// The bins' logs have a floor 80 dB below the loudest bin lately (of
// squares), the bands' 40 dB below the hop's loudest band.
constexpr float kBinFloorBelowPeak = 1e-8f;
constexpr float kBandFloorBelowLoudest = 1e-4f;
constexpr float kSilentBin = 1e-14f, kSilentBand = 1e-10f;
constexpr double kPeakFallSeconds = 10;
// A hit is louder than this (RMS, -56 dB of full scale): hiss at -60 dB and below has none.
constexpr float kQuietestHit = 0.0015f;
// Each bin is set against the loudest of it and its neighbours this long before.
constexpr double kReferenceSeconds = 0.05;
constexpr double kMedianSeconds = 0.4;      // the threshold's median, of the flux this long before
constexpr float kOffset = 0.04f;            // the flux above the median a hit needs: the mean rise of a bin
constexpr double kGapSeconds = 0.05;        // the least time from one hit to the next
constexpr double kTrailHalfSeconds = 0.03;  // how fast the last rise's trail fades
constexpr double kPeakSeconds = 0.03;       // a hit's moment is its flux's peak within this time after it shows
// The moment a flux peak describes lies half a window before its hop's end.
constexpr double kDelayWindows = 0.5;
// The swells: the means of each bin over this long before and after a hop,
// the bins up to this high, the least rise of the means above their median.
constexpr double kSwellSeconds = 0.05;
constexpr double kSwellTopHz = 8000;
constexpr float kSwellOffset = 0.1f;
// A swell is the largest from kSwellSeconds before it to this long after,
// and counts only this far from every hit (the flux's own are sharper).
constexpr double kSwellAfterSeconds = 0.025;
constexpr double kSwellApartSeconds = 0.1;

// The parabola through three neighbours' values: where its peak lies, from -0.5 to 0.5 off the middle.
double PeakOffset(double before, double middle, double after) {
    double curvature = before - 2 * middle + after;
    if (curvature >= 0) return 0;
    return std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
}

// The natural log of a positive normal float, within a few units of its last
// place: a power of two and an odd series of atanh over the mantissa. On this
// 32-bit target the C runtime's log is an x87 instruction behind a call, which
// made the bins' logs half of the whole analysis' time; the compiler turns a
// loop of these into SSE instructions four bins at a time.
inline float FastLog(float x) {
    int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // x = m 2^e with m in [sqrt(1/2), sqrt(2)): 0x3F3504F3 is sqrt(1/2)'s bits.
    const int32_t exponent = (bits - 0x3F3504F3) >> 23;
    bits -= exponent * (1 << 23);
    float m;
    std::memcpy(&m, &bits, sizeof m);
    // log m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172: five terms leave less than 10^-9.
    const float s = (m - 1) / (m + 1), s2 = s * s;
    const float series = 2 * s * (1 + s2 * (1.0f / 3 + s2 * (1.0f / 5 + s2 * (1.0f / 7 + s2 * (1.0f / 9)))));
    // ln 2 in two parts, so that the exponent's share is exact to the float's precision.
    constexpr float kLn2High = 0.693145751953125f, kLn2Low = 1.428606765330187e-06f;
    const float e = static_cast<float>(exponent);
    return e * kLn2High + (e * kLn2Low + series);
}

}  // namespace

OnsetDetector::OnsetDetector(size_t bins, double binHz, double hopSeconds, double windowSeconds,
                             size_t expectedHops)
    : hopSeconds_(hopSeconds),
      delaySeconds_(kDelayWindows * windowSeconds),
      peakFall_(static_cast<float>(std::exp(-2 * hopSeconds / kPeakFallSeconds))),
      log_(bins),
      reference_(bins, std::log(kSilentBin)),
      past_(std::max<size_t>(1, static_cast<size_t>(kReferenceSeconds / hopSeconds + 0.5)),
            std::vector<float>(bins, std::log(kSilentBin))),
      fluxBefore_(static_cast<size_t>(kMedianSeconds / hopSeconds + 0.5)),
      swellBefore_(static_cast<size_t>(kMedianSeconds / hopSeconds + 0.5)) {
    const double step = std::pow(2.0, 1 / kBandsAnOctave);
    const size_t top = std::min(bins, static_cast<size_t>(std::ceil(kHighestHz / binHz)));
    bandEdges_.push_back(std::max<size_t>(1, static_cast<size_t>(std::ceil(kLowestHz / binHz))));
    for (double hz = kLowestHz * step; bandEdges_.back() < top; hz *= step) {
        const size_t edge = std::max(bandEdges_.back() + 1, static_cast<size_t>(std::ceil(hz / binHz)));
        bandEdges_.push_back(std::min(top, edge));
    }
    bands_.resize(bandEdges_.size() - 1);
    before_.assign(2, std::vector<float>(bands_.size(), 0.5f * std::log(kSilentBand)));
    const size_t swellHops = std::max<size_t>(1, static_cast<size_t>(kSwellSeconds / hopSeconds + 0.5));
    swellTop_ = std::min(bins - 1, static_cast<size_t>(std::ceil(kSwellTopHz / binHz)));
    swellLogs_.assign(swellHops, std::vector<float>(bins, 0.5f * std::log(kSilentBin)));
    swellMeans_.assign(swellHops + 1, swellLogs_[0]);
    for (std::vector<float>* byHop : {&flux_, &median_, &rise_, &rms_, &swell_, &swellMedian_})
        byHop->reserve(expectedHops);
}

void OnsetDetector::Take(const std::vector<float>& squaredMagnitudes, float rms) {
    rms_.push_back(rms);
    const size_t bins = squaredMagnitudes.size();
    float loudestBin = *std::max_element(squaredMagnitudes.begin() + bandEdges_.front(), squaredMagnitudes.end());
    peak_ = std::max(loudestBin, peak_ * peakFall_);
    const float binFloor = std::max(kSilentBin, peak_ * kBinFloorBelowPeak);
    for (size_t k = 0; k < bins; ++k) log_[k] = 0.5f * FastLog(std::max(squaredMagnitudes[k], binFloor));
    // Each bin against the loudest of it and its neighbours in the hops of
    // the last 50 ms: a hit rises above all of them, while noise, vibrato and
    // the beating of an ensemble's voices only wobble within them.
    const size_t first = bandEdges_.front(), last = bandEdges_.back();
    double sum = 0;
    for (size_t k = first; k < last; ++k) sum += std::max(0.0f, log_[k] - reference_[k]);
    flux_.push_back(static_cast<float>(sum / (last - first)));
    median_.push_back(fluxBefore_.Median());
    fluxBefore_.Take(flux_.back());
    TakeSwell();
    std::vector<float>& spread = past_[flux_.size() % past_.size()];
    for (size_t k = first; k < last; ++k) spread[k] = std::max({log_[k], log_[k - 1], log_[k + 1 < bins ? k + 1 : k]});
    std::fill(reference_.begin(), reference_.end(), std::log(kSilentBin));
    for (const std::vector<float>& hop : past_)
        for (size_t k = first; k < last; ++k) reference_[k] = std::max(reference_[k], hop[k]);

    // The bands, against the hop two before: a hit makes one of them louder by 2 dB at least.
    const size_t bands = bands_.size();
    float loudest = 0;
    for (size_t b = 0; b < bands; ++b) {
        float power = 0;
        for (size_t k = bandEdges_[b]; k < bandEdges_[b + 1]; ++k) power += squaredMagnitudes[k];
        bands_[b] = power;
        loudest = std::max(loudest, power);
    }
    const float bandFloor = std::max(kSilentBand, loudest * kBandFloorBelowLoudest);
    for (float& band : bands_) band = 0.5f * FastLog(std::max(band, bandFloor));
    const std::vector<float>& before = before_[rise_.size() % 2];
    float rise = 0;
    for (size_t b = 0; b < bands; ++b) rise = std::max(rise, bands_[b] - before[b]);
    before_[rise_.size() % 2] = bands_;
    rise_.push_back(rise);
}

void OnsetDetector::RunningMedian::Take(float value) {
    if (last_.size() == reach_) {
        sorted_.erase(std::lower_bound(sorted_.begin(), sorted_.end(), last_[next_]));
        last_[next_] = value;
        next_ = (next_ + 1) % reach_;
    } else {
        last_.push_back(value);
    }
    sorted_.insert(std::upper_bound(sorted_.begin(), sorted_.end(), value), value);
}

// This hop's bins into the means of the last 50 ms, and the swell of the hop
// 50 ms before: how far the means of the hops since rose above the means of
// the hops up to it (and its neighbours').
void OnsetDetector::TakeSwell() {
    const size_t hop = flux_.size() - 1, count = swellLogs_.size();
    const size_t first = bandEdges_.front(), top = swellTop_;
    std::copy(log_.begin(), log_.begin() + top + 1, swellLogs_[hop % count].begin());
    std::vector<float>& after = swellMeans_[hop % (count + 1)];
    std::fill(after.begin(), after.begin() + top + 1, 0.0f);
    for (const std::vector<float>& logs : swellLogs_)
        for (size_t k = first - 1; k <= top; ++k) after[k] += logs[k] / count;
    if (hop < count) return;
    const std::vector<float>& before = swellMeans_[(hop - count) % (count + 1)];
    double sum = 0;
    for (size_t k = first; k < top; ++k)
        sum += std::max(0.0f, after[k] - std::max({before[k - 1], before[k], before[k + 1]}));
    swell_.push_back(static_cast<float>(sum / (top - first)));
    swellMedian_.push_back(swellBefore_.Median());
    swellBefore_.Take(swell_.back());
}

std::vector<double> OnsetDetector::Swells(const std::vector<double>& hits) const {
    const size_t before = swellLogs_.size();
    const size_t after = static_cast<size_t>(kSwellAfterSeconds / hopSeconds_ + 0.5);
    std::vector<double> swells;
    for (size_t n = 0; n < swell_.size(); ++n) {
        if (swell_[n] <= swellMedian_[n] + kSwellOffset || rms_[n] < kQuietestHit) continue;
        bool largest = true;
        for (size_t m = n > before ? n - before : 0; m <= std::min(swell_.size() - 1, n + after) && largest; ++m)
            largest = m < n ? swell_[m] < swell_[n] : swell_[m] <= swell_[n];
        if (!largest) continue;
        const double at = (n + 1) * hopSeconds_ - delaySeconds_;
        auto next = std::lower_bound(hits.begin(), hits.end(), at);
        if ((next != hits.end() && *next - at < kSwellApartSeconds) ||
            (next != hits.begin() && at - *(next - 1) < kSwellApartSeconds) ||
            (!swells.empty() && at - swells.back() < kGapSeconds))
            continue;
        swells.push_back(at);
    }
    return swells;
}

std::vector<double> OnsetDetector::Onsets() const {
    const size_t reach = std::max<size_t>(1, static_cast<size_t>(kPeakSeconds / hopSeconds_ + 0.5));
    const size_t gap = static_cast<size_t>(std::ceil(kGapSeconds / hopSeconds_));
    const float trailFall = static_cast<float>(std::pow(0.5, hopSeconds_ / kTrailHalfSeconds));
    std::vector<double> onsets;
    size_t sinceHit = gap;
    float trail = 0;
    bool armed = true;  // the flux went below the threshold since the last hit
    for (size_t n = 0; n < flux_.size(); ++n) {
        const float flux = flux_[n];
        ++sinceHit;
        // Above the threshold, and above what is left of the last rise: a hit's own tail does not count as another.
        bool above = flux > median_[n] + kOffset && flux >= trail;
        trail = std::max(flux, trailFall * trail + (1 - trailFall) * flux);
        bool hit = above && armed && sinceHit >= gap;
        armed = !above || (armed && !hit);
        if (!hit) continue;
        // The hit's moment: the flux's peak in the hops that follow.
        size_t peak = n;
        for (size_t m = n + 1; m < std::min(flux_.size(), n + reach + 1) && flux_[m] > flux_[peak]; ++m) peak = m;
        float rise = *std::max_element(rise_.begin() + n, rise_.begin() + std::max(n + 1, peak + 1));
        if (rise < kLeastRise || rms_[peak] < kQuietestHit) continue;
        sinceHit = 0;
        double at = peak + (peak > 0 && peak + 1 < flux_.size()
                                ? PeakOffset(flux_[peak - 1], flux_[peak], flux_[peak + 1]) : 0);
        onsets.push_back(std::max(0.0, (at + 1) * hopSeconds_ - delaySeconds_));
    }
    const std::vector<double> swells = Swells(onsets);
    std::vector<double> all(onsets.size() + swells.size());
    std::merge(onsets.begin(), onsets.end(), swells.begin(), swells.end(), all.begin());
    return all;
}

std::vector<float> OnsetDetector::Strength() const {
    std::vector<float> strength(flux_.size());
    for (size_t n = 0; n < flux_.size(); ++n) strength[n] = std::max(0.0f, flux_[n] - median_[n]);
    return strength;
}

}  // namespace player::sound
