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
constexpr int kCombTeeth = 4;          // the beat and the three before it
constexpr double kToothFade = 0.8;     // each tooth further back counts this much less
constexpr double kKeepTempo = 0.9;     // a tempo held gives way to one scoring more than this much better
constexpr double kMovedPulse = 3;    // a comb this much stronger than the beat's own moves the phase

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
      autocorrelation_(2 * longestPeriod_ + 3),
      scores_(longestPeriod_ + 2),
      prior_(longestPeriod_ + 1),
      fade_(std::exp(-hopSeconds / kMemorySeconds)),
      silenceFade_(std::exp(-hopSeconds / kSilenceSeconds)) {
    for (size_t lag = shortestPeriod_; lag <= longestPeriod_; ++lag) {
        double octaves = std::log2(60 / (lag * hopSeconds) / kPriorBpm) / kPriorOctaves;
        prior_[lag] = std::exp(-0.5 * octaves * octaves);
    }
}

double BeatTracker::BeatsPerMinute() const { return period_ > 0 ? 60 / (period_ * hopSeconds_) : 0; }

void BeatTracker::UpdateAutocorrelation(float strength) {
    const size_t size = autocorrelation_.size();
    size_t lags = std::min(now_ + 1, size);
    for (size_t lag = 1; lag < lags; ++lag)
        autocorrelation_[lag] = fade_ * autocorrelation_[lag] + strength * StrengthAgo(lag);
    for (size_t lag = lags; lag < size; ++lag) autocorrelation_[lag] *= fade_;
}

// A period scores its own lag and half its double's (the pulse goes on), and
// loses half its half's if that is a period too (a pulse twice as fast would
// fit as well: eighth notes above the fastest tempo take nothing away). The
// autocorrelation's peaks are a hop or two wide and a period falls between
// whole hops: its double and its half are the best lag a hop around them.
double BeatTracker::PeriodScore(size_t lag) const {
    const std::vector<double>& ac = autocorrelation_;
    double twice = std::max({ac[2 * lag - 1], ac[2 * lag], ac[2 * lag + 1]});
    double half = lag / 2 >= shortestPeriod_ ? std::max({ac[(lag - 1) / 2], ac[lag / 2], ac[(lag + 2) / 2]}) : 0;
    return prior_[lag] * (ac[lag] + 0.5 * twice - 0.5 * half);
}

void BeatTracker::ChoosePeriod() {
    std::vector<double>& scores = scores_;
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
        if (around + 3 >= autocorrelation_.size() || around + 3 > now_) break;
        size_t peak = around;
        for (size_t lag = around - 2; lag <= around + 2; ++lag)
            if (ac[lag] > ac[peak]) peak = lag;
        if (ac[peak] < 0.5 * ac[best]) continue;
        weighted += multiple * (peak + PeakOffset(ac[peak - 1], ac[peak], ac[peak + 1]));
        weights += multiple * multiple;
    }
    period_ = weighted / weights;
}

double BeatTracker::Comb(size_t ago) const {
    double comb = 0, weight = 1;
    for (int tooth = 0; tooth < kCombTeeth; ++tooth, weight *= kToothFade) {
        // A hop either side: the period falls between whole hops.
        size_t at = ago + static_cast<size_t>(tooth * period_ + 0.5);
        if (at + 1 >= std::min(now_ + 1, history_)) break;
        comb += weight * std::max({StrengthAgo(at > 0 ? at - 1 : at), StrengthAgo(at), StrengthAgo(at + 1)});
    }
    return comb;
}

size_t BeatTracker::StrongestComb(size_t from, size_t to, double around, double& comb) const {
    size_t strongest = from;
    double best = -1;
    for (size_t ago = from; ago <= to; ++ago) {
        double weighed = Comb(ago);
        if (around >= 0) {
            double off = (ago - around) / (period_ / 8);
            weighed *= std::exp(-0.5 * off * off);
        }
        if (weighed > best) {
            best = weighed;
            strongest = ago;
        }
    }
    comb = Comb(strongest);
    return strongest;
}

void BeatTracker::PlaceNextBeat() {
    const size_t lastAgo = now_ - lastBeat_;
    const size_t quarter = static_cast<size_t>(period_ / 4);
    double nearComb = 0, anyComb = 0;
    size_t near = StrongestComb(lastAgo > quarter ? lastAgo - quarter : 0, lastAgo + quarter,
                                static_cast<double>(lastAgo), nearComb);
    size_t any = StrongestComb(0, static_cast<size_t>(period_), -1, anyComb);
    size_t beatAgo = anyComb > kMovedPulse * nearComb ? any : near;
    nextBeat_ = static_cast<double>(now_) - static_cast<double>(beatAgo) + period_;
}

bool BeatTracker::Take(float strength) {
    strength_[now_ % history_] = strength;
    recentStrength_ = recentStrength_ * silenceFade_ + strength;
    UpdateAutocorrelation(strength);
    ChoosePeriod();

    bool beat = false;
    if (period_ == 0 || recentStrength_ <= 1e-3) {
        beatGiven_ = false;  // found again when the sound comes back
        nextBeat_ = -1;
    } else if (!beatGiven_) {
        // Once two periods are heard: the strongest comb of the last period
        // is the latest beat; this hop's own hit starts the pulse at once.
        if (now_ >= 2 * period_) {
            double comb = 0;
            size_t ago = StrongestComb(0, static_cast<size_t>(period_), -1, comb);
            nextBeat_ = static_cast<double>(now_) - static_cast<double>(ago) + (ago == 0 ? 0 : period_);
        }
    } else if (nextBeat_ < 0 && now_ >= lastBeat_ + period_ / 2) {
        PlaceNextBeat();
    }
    // Never two beats within half a period.
    if (nextBeat_ >= 0 && now_ + 0.5 >= nextBeat_ && (!beatGiven_ || now_ - lastBeat_ > period_ / 2)) {
        beat = true;
        beatGiven_ = true;
        lastBeat_ = now_;
        nextBeat_ = -1;
    }
    ++now_;
    return beat;
}

}  // namespace player::sound
