#include "player/sound/OnsetDetector.h"

#include <algorithm>
#include <cmath>

namespace player::sound {
namespace {

constexpr double kMedianSeconds = 0.4;  // the threshold's memory
constexpr double kGapSeconds = 0.05;    // the least time from one hit to the next
// The rise above the median, as the mean rise of a bin in natural log units (0.04: about 0.35 dB).
constexpr float kOffset = 0.04f;
// The log magnitudes' floor below the loudest bin lately: quieter bins count
// as silent, so noise far below the music finds no hits.
constexpr float kFloorBelowPeak = 1e-4f;  // -80 dB
constexpr float kSilence = 1e-7f;
constexpr double kPeakFallSeconds = 10;
constexpr double kTrailHalfSeconds = 0.03;  // how fast the last rise's trail fades

}  // namespace

OnsetDetector::OnsetDetector(size_t bins, double hopSeconds)
    : logs_{std::vector<float>(bins, std::log(kSilence)), std::vector<float>(bins, std::log(kSilence))},
      log_(bins),
      recent_(std::max<size_t>(1, static_cast<size_t>(kMedianSeconds / hopSeconds + 0.5))),
      peakFall_(static_cast<float>(std::exp(-2 * hopSeconds / kPeakFallSeconds))),  // of a square
      trailFall_(static_cast<float>(std::pow(0.5, hopSeconds / kTrailHalfSeconds))),
      gapHops_(static_cast<size_t>(std::ceil(kGapSeconds / hopSeconds))),
      sinceHit_(gapHops_) {}

float OnsetDetector::Median() const {
    if (recentCount_ == 0) return 0;
    sorted_.assign(recent_.begin(), recent_.begin() + recentCount_);
    auto middle = sorted_.begin() + recentCount_ / 2;
    std::nth_element(sorted_.begin(), middle, sorted_.end());
    return *middle;
}

bool OnsetDetector::Take(const std::vector<float>& squaredMagnitudes) {
    float loudest = *std::max_element(squaredMagnitudes.begin(), squaredMagnitudes.end());
    peak_ = std::max(loudest, peak_ * peakFall_);
    float floor = std::max(kSilence * kSilence, peak_ * kFloorBelowPeak * kFloorBelowPeak);
    const size_t bins = squaredMagnitudes.size();
    for (size_t k = 0; k < bins; ++k) log_[k] = 0.5f * std::log(std::max(squaredMagnitudes[k], floor));
    // Each bin against the loudest of it and its neighbours two hops back:
    // a hit rises over a window's length, noise and vibrato wobble between
    // neighbouring bins and hops.
    const std::vector<float>& before = logs_[(next_ + 1) % 2];
    double rise = 0;
    for (size_t k = 0; k < bins; ++k) {
        float reference = std::max({before[k], before[k > 0 ? k - 1 : k], before[k + 1 < bins ? k + 1 : k]});
        rise += std::max(0.0f, log_[k] - reference);
    }
    logs_[next_ % 2].swap(log_);
    ++next_;
    float flux = static_cast<float>(rise / bins);
    float median = Median();
    recent_[recentNext_] = flux;
    recentNext_ = (recentNext_ + 1) % recent_.size();
    recentCount_ = std::min(recentCount_ + 1, recent_.size());

    strength_ = std::max(0.0f, flux - median);
    ++sinceHit_;
    // Above the threshold, and above what is left of the last rise: a hit's
    // own tail does not count as another.
    bool above = flux > median + kOffset && flux >= trail_;
    trail_ = std::max(flux, trailFall_ * trail_ + (1 - trailFall_) * flux);
    bool hit = above && armed_ && sinceHit_ >= gapHops_;
    if (hit) sinceHit_ = 0;
    armed_ = !above || (armed_ && !hit);
    return hit;
}

}  // namespace player::sound
