/*
 * Turns one tick's sound features into the cells of a song row, one cell per rule. The constructor
 * stores a scene for every rule, and Apply walks both vectors by the same index, so their lengths
 * must match. Scenes and the first-tick flag last between calls, so ticks must come in order.
 */
#include "player/react/Reaction.h"

#include <cmath>

namespace player::react {
namespace {

// A level rule's level, 0 to 1.
float Level(const sound::SoundFeatures& features, Feature feature) { return features.*sound::SpecOf(feature).level; }

// Whether an event rule's event fell before this tick.
bool Happened(const sound::SoundFeatures& features, Feature feature) {
    const sound::FeatureSpec& spec = sound::SpecOf(feature);
    // A null member pointer must not be applied, so it counts as no event.
    return spec.event && features.*spec.event;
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
                // For 10-F0 at level 0.5: 16 + 112 = 128 (80 hex). A falling range subtracts.
                cell = rule.low + static_cast<int32_t>(std::lround(Level(*features, rule.feature) *
                                                                   static_cast<double>(rule.high - rule.low)));
                break;
            case Response::Fire:
                if (happened) cell = rule.high;
                break;
            case Response::Step: {
                // The first tick sets the range's first scene; each event the next one.
                int32_t& scene = steps_[i];
                // With 04-06, events give 5, 6, then 4 again.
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
    // Set after the loop, so every Step rule sees the first tick.
    if (features) reacted_ = true;
}

}  // namespace player::react
