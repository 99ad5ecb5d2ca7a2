#include "player/sound/BeatTracker.h"

#include <algorithm>
#include <cmath>

namespace player::sound {
namespace {

constexpr double kFastestBpm = 200;
constexpr double kSlowestBpm = 60;
constexpr double kPriorBpm = 120;
constexpr double kPriorOctaves = 1;    // the prior's width
constexpr double kMemorySeconds = 8;   // the autocorrelation's fading memory
constexpr double kSilenceSeconds = 2;  // no beats once about this long without a hit
constexpr float kInherit = 0.9f;       // how much of a hop's score its best predecessor gives
constexpr double kTightness = 5;       // how sharply a predecessor off the period is penalised
constexpr double kKeepTempo = 0.9;     // a tempo held gives way to one scoring more than this much better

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
      prior_(longestPeriod_ + 1),
      transition_(2 * longestPeriod_ + 2),
      fade_(std::exp(-hopSeconds / kMemorySeconds)),
      silenceFade_(std::exp(-hopSeconds / kSilenceSeconds)) {
    for (size_t lag = shortestPeriod_; lag <= longestPeriod_; ++lag) {
        double octaves = std::log2(60 / (lag * hopSeconds) / kPriorBpm) / kPriorOctaves;
        prior_[lag] = std::exp(-0.5 * octaves * octaves);
    }
}

double BeatTracker::BeatsPerMinute() const { return period_ > 0 ? 60 / (period_ * hopSeconds_) : 0; }

void BeatTracker::UpdateAutocorrelation(float strength) {
    size_t lags = std::min(now_ + 1, history_);
    for (size_t lag = 1; lag < lags; ++lag)
        autocorrelation_[lag] = fade_ * autocorrelation_[lag] + strength * StrengthAgo(lag);
    for (size_t lag = lags; lag < history_; ++lag) autocorrelation_[lag] *= fade_;
}

// A period scores its own lag and half its double's (the pulse goes on), and
// loses half its half's (a pulse twice as fast would fit as well). The
// autocorrelation's peaks are a hop or two wide and a period falls between
// whole hops: its double and its half are the best lag a hop around them.
double BeatTracker::PeriodScore(size_t lag) const {
    const std::vector<double>& ac = autocorrelation_;
    double twice = std::max({ac[2 * lag - 1], ac[2 * lag], ac[2 * lag + 1]});
    double half = std::max({ac[(lag - 1) / 2], ac[lag / 2], ac[(lag + 2) / 2]});
    return prior_[lag] * (ac[lag] + 0.5 * twice - 0.5 * half);
}

void BeatTracker::ChoosePeriod() {
    std::vector<double> scores(longestPeriod_ + 2);
    size_t best = shortestPeriod_;
    double total = 0;
    for (size_t lag = shortestPeriod_; lag <= longestPeriod_; ++lag) {
        scores[lag] = PeriodScore(lag);
        total += std::max(0.0, scores[lag]);
        if (scores[lag] > scores[best]) best = lag;
    }
    // A pulse stands out of the scores of the other periods; noise does not.
    double mean = total / (longestPeriod_ - shortestPeriod_ + 1);
    if (scores[best] <= 3 * mean) {
        if (period_ == 0) return;
        best = static_cast<size_t>(period_ + 0.5);
    } else if (period_ > 0) {
        // Keep the tempo held unless another scores clearly better.
        size_t held = std::clamp(static_cast<size_t>(period_ + 0.5), shortestPeriod_ + 1, longestPeriod_ - 1);
        size_t near = held;
        for (size_t lag = held - 1; lag <= held + 1; ++lag)
            if (scores[lag] > scores[near]) near = lag;
        if (scores[near] >= kKeepTempo * scores[best]) best = near;
    }
    double period = best;
    if (best > shortestPeriod_ && best < longestPeriod_)
        period += PeakOffset(scores[best - 1], scores[best], scores[best + 1]);
    // The pulse's peaks at two, three and four periods pin the period down
    // finer: a least-squares fit of their lags to multiples of one period.
    const std::vector<double>& ac = autocorrelation_;
    double weighted = period, weights = 1;
    for (int multiple = 2; multiple <= 4; ++multiple) {
        size_t around = static_cast<size_t>(multiple * period + 0.5);
        if (around + 3 >= history_ || around + 3 > now_) break;
        size_t peak = around;
        for (size_t lag = around - 2; lag <= around + 2; ++lag)
            if (ac[lag] > ac[peak]) peak = lag;
        if (ac[peak] < 0.5 * ac[best]) continue;
        weighted += multiple * (peak + PeakOffset(ac[peak - 1], ac[peak], ac[peak + 1]));
        weights += multiple * multiple;
    }
    period_ = weighted / weights;
}

float BeatTracker::CumulativeScore(float strength) {
    if (period_ == 0) return strength;
    if (std::fabs(period_ - transitionPeriod_) > 0.001 * period_) {
        transitionPeriod_ = period_;
        for (size_t distance = 1; distance < transition_.size(); ++distance) {
            double off = kTightness * std::log(distance / period_);
            transition_[distance] = static_cast<float>(std::exp(-0.5 * off * off));
        }
    }
    size_t from = static_cast<size_t>(period_ / 2 + 0.5);
    size_t to = std::min({static_cast<size_t>(2 * period_ + 0.5), transition_.size() - 1, now_});
    float inherited = 0;
    for (size_t distance = from; distance <= to; ++distance)
        inherited = std::max(inherited, transition_[distance] * ScoreAgo(distance));
    return (1 - kInherit) * strength + kInherit * inherited;
}

bool BeatTracker::Take(float strength) {
    strength_[now_ % history_] = strength;
    recentStrength_ = recentStrength_ * silenceFade_ + strength;
    UpdateAutocorrelation(strength);
    ChoosePeriod();
    score_[now_ % history_] = CumulativeScore(strength);

    bool beat = false;
    if (period_ > 0 && recentStrength_ > 1e-3) {
        // The latest beat: the best score of the last period and a quarter,
        // this hop's included (a beat before it lies more than a period back).
        size_t span = std::min(now_ + 1, static_cast<size_t>(1.25 * period_));
        size_t latest = 0;
        for (size_t ago = 1; ago < span; ++ago)
            if (ScoreAgo(ago) > ScoreAgo(latest)) latest = ago;
        double next = static_cast<double>(now_ - latest) + period_;
        // A beat falls on the hop the next one is due, or on this one if the
        // latest is this very hop; never twice within half a period.
        bool due = latest == 0 || now_ + 0.5 >= next;
        if (due && (!beatGiven_ || now_ - lastBeat_ > period_ / 2)) {
            beat = true;
            beatGiven_ = true;
            lastBeat_ = now_;
        }
    }
    ++now_;
    return beat;
}

}  // namespace player::sound
