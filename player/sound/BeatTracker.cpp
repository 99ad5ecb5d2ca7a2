#include "player/sound/BeatTracker.h"

#include <algorithm>
#include <cmath>

namespace player::sound {
namespace {

constexpr double kFastestBpm = 200;
constexpr double kSlowestBpm = 60;
constexpr double kPriorBpm = 120;
constexpr double kPriorOctaves = 1;      // the prior's width
constexpr double kMemorySeconds = 8;     // the autocorrelation's fading memory
constexpr double kSilenceSeconds = 2;    // no beats once this long without a hit
constexpr double kInherit = 0.9;         // how much of a hop's score its best predecessor gives
constexpr double kTightness = 5;         // how sharply a predecessor off the period is penalised
constexpr double kKeepTempo = 0.9;       // a tempo held gives way to one scoring more than this much better

// The parabola through three neighbours' values: where its peak lies, from -0.5 to 0.5 off the middle.
double PeakOffset(double before, double middle, double after) {
    double curvature = before - 2 * middle + after;
    if (curvature >= 0) return 0;
    return std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5);
}

}  // namespace

BeatTracker::BeatTracker(double hopSeconds)
    : hopSeconds_(hopSeconds),
      shortestPeriod_(static_cast<size_t>(60 / kFastestBpm / hopSeconds)),
      longestPeriod_(static_cast<size_t>(std::ceil(60 / kSlowestBpm / hopSeconds))),
      history_(4 * longestPeriod_ + 4),
      strength_(history_),
      score_(history_),
      autocorrelation_(history_),
      fade_(std::exp(-hopSeconds / kMemorySeconds)) {}

double BeatTracker::BeatsPerMinute() const { return period_ > 0 ? 60 / (period_ * hopSeconds_) : 0; }

void BeatTracker::UpdateAutocorrelation(float strength) {
    size_t lags = std::min(now_ + 1, history_);
    for (size_t lag = 1; lag < lags; ++lag)
        autocorrelation_[lag] = fade_ * autocorrelation_[lag] + strength * StrengthAgo(lag);
    for (size_t lag = lags; lag < history_; ++lag) autocorrelation_[lag] *= fade_;
}

void BeatTracker::ChoosePeriod() {
    const std::vector<double>& ac = autocorrelation_;
    // A period scores its own lag, half its double's (the pulse goes on) and
    // loses half its half's (a pulse twice as fast would fit as well).
    auto score = [&](size_t lag) {
        double half = lag % 2 ? (ac[lag / 2] + ac[lag / 2 + 1]) / 2 : ac[lag / 2];
        double octaves = std::log2(60 / (lag * hopSeconds_) / kPriorBpm) / kPriorOctaves;
        return std::exp(-0.5 * octaves * octaves) * (ac[lag] + 0.5 * ac[2 * lag] - 0.5 * half);
    };
    size_t best = shortestPeriod_;
    for (size_t lag = shortestPeriod_; lag <= longestPeriod_; ++lag)
        if (score(lag) > score(best)) best = lag;
    if (score(best) <= 0) return;
    if (period_ > 0) {
        // Keep the tempo held unless another scores clearly better.
        size_t held = static_cast<size_t>(period_ + 0.5);
        size_t near = held;
        for (size_t lag = held - 1; lag <= held + 1; ++lag)
            if (lag >= shortestPeriod_ && lag <= longestPeriod_ && score(lag) > score(near)) near = lag;
        if (score(near) >= kKeepTempo * score(best)) best = near;
    }
    double period = best;
    if (best > shortestPeriod_ && best < longestPeriod_)
        period += PeakOffset(score(best - 1), score(best), score(best + 1));
    // The pulse's peaks at two, three and four periods pin the period down finer:
    // a least-squares fit of the peaks' lags to multiples of one period.
    double weighted = period, weights = 1;
    for (int multiple = 2; multiple <= 4; ++multiple) {
        size_t around = static_cast<size_t>(multiple * period + 0.5);
        if (around + 3 >= history_ || around + 2 > now_) break;
        size_t peak = around;
        for (size_t lag = around - 2; lag <= around + 2; ++lag)
            if (ac[lag] > ac[peak]) peak = lag;
        if (ac[peak] < 0.5 * ac[best]) continue;
        double lag = peak + PeakOffset(ac[peak - 1], ac[peak], ac[peak + 1]);
        weighted += multiple * lag;
        weights += multiple * multiple;
    }
    period_ = weighted / weights;
}

double BeatTracker::InheritedScore(double ahead) const {
    double best = 0;
    size_t from = static_cast<size_t>(std::max(ahead, period_ / 2) + 0.5);
    size_t to = std::min(static_cast<size_t>(2 * period_ + 0.5), history_ - 1);
    double logPeriod = std::log(period_);
    for (size_t distance = from; distance <= to; ++distance) {
        size_t ago = distance - static_cast<size_t>(ahead);
        if (ago > now_) break;
        double off = kTightness * (std::log(static_cast<double>(distance)) - logPeriod);
        best = std::max(best, std::exp(-0.5 * off * off) * ScoreAgo(ago));
    }
    return best;
}

void BeatTracker::PredictNextBeat() {
    size_t reach = static_cast<size_t>(lastBeat_ < 0 ? period_ : 1.5 * period_);
    double expected = lastBeat_ + period_;
    double bestScore = -1;
    for (size_t ahead = 1; ahead <= reach; ++ahead) {
        double score = InheritedScore(static_cast<double>(ahead));
        if (lastBeat_ >= 0) {
            double off = (now_ + ahead - expected) / (period_ / 4);
            score *= std::exp(-0.5 * off * off);
        }
        if (score > bestScore) {
            bestScore = score;
            nextBeat_ = static_cast<double>(now_ + ahead);
        }
    }
}

bool BeatTracker::Take(float strength) {
    strength_[now_ % history_] = strength;
    recentStrength_ = recentStrength_ * std::exp(-hopSeconds_ / kSilenceSeconds) + strength;
    UpdateAutocorrelation(strength);
    ChoosePeriod();
    float score = strength;
    if (period_ > 0) score = static_cast<float>((1 - kInherit) * strength + kInherit * InheritedScore(0));
    score_[now_ % history_] = score;

    bool beat = false;
    if (nextBeat_ >= 0 && now_ >= nextBeat_) {
        beat = true;
        lastBeat_ = static_cast<double>(now_);
        nextBeat_ = -1;
    }
    bool heard = recentStrength_ > 1e-3;
    if (nextBeat_ < 0 && period_ > 0 && heard && (lastBeat_ < 0 || now_ >= lastBeat_ + period_ / 2))
        PredictNextBeat();
    if (!heard) nextBeat_ = -1;
    ++now_;
    return beat;
}

}  // namespace player::sound
