#include "player/sound/OnsetDetector.h"

#include <algorithm>
#include <cmath>

namespace player::sound {
namespace {

constexpr double kMedianSeconds = 0.4;  // the threshold's memory
constexpr double kGapSeconds = 0.05;    // the least time from one hit to the next
// The rise above the median, as the mean rise of a bin in natural log units (0.1: about 0.9 dB).
constexpr float kOffset = 0.1f;
// The log magnitudes' floor below the loudest bin lately: quieter bins count
// as silent, so noise far below the music finds no hits.
constexpr float kFloorBelowPeak = 1e-4f;  // -80 dB
constexpr float kSilence = 1e-7f;
constexpr double kPeakFallSeconds = 10;

}  // namespace

OnsetDetector::OnsetDetector(size_t bins, double hopSeconds)
    : lastLog_(bins, std::log(kSilence)),
      recent_(std::max<size_t>(1, static_cast<size_t>(kMedianSeconds / hopSeconds + 0.5))),
      peakFall_(static_cast<float>(std::exp(-hopSeconds / kPeakFallSeconds))),
      gapHops_(static_cast<size_t>(std::ceil(kGapSeconds / hopSeconds))),
      sinceHit_(gapHops_) {}

float OnsetDetector::Median() const {
    if (recentCount_ == 0) return 0;
    sorted_.assign(recent_.begin(), recent_.begin() + recentCount_);
    auto middle = sorted_.begin() + recentCount_ / 2;
    std::nth_element(sorted_.begin(), middle, sorted_.end());
    return *middle;
}

bool OnsetDetector::Take(const std::vector<float>& magnitudes) {
    float loudest = *std::max_element(magnitudes.begin(), magnitudes.end());
    peak_ = std::max(loudest, peak_ * peakFall_);
    float floor = std::max(kSilence, peak_ * kFloorBelowPeak);
    double rise = 0;
    for (size_t k = 0; k < magnitudes.size(); ++k) {
        float log = std::log(std::max(magnitudes[k], floor));
        rise += std::max(0.0f, log - lastLog_[k]);
        lastLog_[k] = log;
    }
    float flux = static_cast<float>(rise / magnitudes.size());
    float median = Median();
    recent_[recentNext_] = flux;
    recentNext_ = (recentNext_ + 1) % recent_.size();
    recentCount_ = std::min(recentCount_ + 1, recent_.size());

    strength_ = std::max(0.0f, flux - median);
    ++sinceHit_;
    bool above = flux > median + kOffset;
    bool hit = above && armed_ && sinceHit_ >= gapHops_;
    if (hit) sinceHit_ = 0;
    armed_ = !above || (armed_ && !hit);
    return hit;
}

}  // namespace player::sound
