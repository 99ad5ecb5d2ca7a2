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

Reaction::Reaction(std::vector<ReactRule> rules) : rules_(std::move(rules)) {
    for (const ReactRule& rule : rules_) steps_.push_back(rule.low);
}

void Reaction::Apply(const sound::SoundFeatures* features, SongRow& row) {
    for (size_t i = 0; i < rules_.size(); ++i) {
        const ReactRule& rule = rules_[i];
        std::optional<int32_t>& cell = row[rule.parameter];
        cell.reset();
        if (!features) continue;
        bool happened = Happened(*features, rule.feature);
        switch (rule.response) {
            case Response::Follow:
                cell = rule.low + static_cast<int32_t>(std::lround(Level(*features, rule.feature) *
                                                                   static_cast<double>(rule.high - rule.low)));
                break;
            case Response::Fire:
                if (happened) cell = rule.high;
                break;
            case Response::Step: {
                // The first tick sets the range's first scene; each event the next one.
                int32_t& scene = steps_[i];
                if (happened && reacted_) {
                    int32_t direction = rule.high >= rule.low ? 1 : -1;
                    scene = scene == rule.high ? rule.low : scene + direction;
                }
                if (happened || !reacted_) cell = scene;
                break;
            }
            case Response::Pulse:
                cell = happened ? rule.high : rule.low;
                break;
        }
    }
    if (features) reacted_ = true;
}

}  // namespace player::react
