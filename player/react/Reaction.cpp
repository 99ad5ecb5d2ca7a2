/*
 * Replaces the reacting cells of each song row with values drawn from the sound. Each React call
 * reads the features between the last tick and this one, lets every rule set its cell, and then
 * moves the clock on. Clock and scenes live in the object, so a skipped or repeated call shifts
 * everything after it.
 */
#include "player/react/Reaction.h"

#include <cmath>

namespace player::react {
namespace {

float Level(const sound::SoundFeatures& features, Feature feature) {
    switch (feature) {
        case Feature::Level: return features.level;
        case Feature::Bass: return features.bass;
        case Feature::Mid: return features.mid;
        case Feature::Treble: return features.treble;
        default: return 0;
    }
}

bool Happened(const sound::SoundFeatures& features, Feature feature) {
    return feature == Feature::Onset ? features.onset : feature == Feature::Beat && features.beat;
}

}  // namespace

Reaction::Reaction(std::vector<ReactRule> rules, const sound::SoundAnalysis& analysis, size_t columns)
    : rules_(std::move(rules)), analysis_(&analysis), columns_(columns) {
    // Every rule gets an entry, though only Step uses it, so that one index serves both lists.
    for (const ReactRule& rule : rules_) steps_.push_back(rule.low);
}

SongRow Reaction::React(const SongRow& songRow, double tickSeconds) {
    // Returns before `analysis_` is touched, as it is null in a default-constructed Reaction.
    if (rules_.empty()) return songRow;
    features_ = analysis_->Between(previous_, now_);
    SongRow row = songRow;
    row.resize(columns_);
    for (size_t i = 0; i < rules_.size(); ++i) {
        const ReactRule& rule = rules_[i];
        std::optional<int32_t>& cell = row[rule.parameter];
        bool happened = Happened(features_, rule.feature);
        switch (rule.response) {
            case Response::Follow:
                // For 10-F0 a level of 0.5 gives 16 + 112 = 128, or 80 in hexadecimal. A downward
                // range has a negative span: 3E8-0 at 0.25 gives 1000 - 250 = 750.
                cell = rule.low + static_cast<int32_t>(std::lround(Level(features_, rule.feature) *
                                                                   static_cast<double>(rule.high - rule.low)));
                break;
            case Response::Fire:
                // Clears the song's own trigger first, so that only the event fires it.
                cell.reset();
                if (happened) cell = rule.high;
                break;
            case Response::Step: {
                // The first tick sets the range's first scene; each event the next one.
                int32_t& scene = steps_[i];
                bool first = previous_ < 0;
                if (happened && !first) {
                    // The range 04-06 runs 4, 5, 6, 4 and 06-04 runs 6, 5, 4, 6. An event on the
                    // first tick does not step, so the first scene is not passed over.
                    int32_t direction = rule.high >= rule.low ? 1 : -1;
                    scene = scene == rule.high ? rule.low : scene + direction;
                }
                cell.reset();
                if (happened || first) cell = scene;
                break;
            }
            case Response::Pulse:
                cell = happened ? rule.high : rule.low;
                break;
        }
    }
    previous_ = now_;
    now_ += tickSeconds;
    return row;
}

}  // namespace player::react
