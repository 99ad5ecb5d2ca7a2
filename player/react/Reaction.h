// Plays the rules against the sound's features, tick by tick: on each of the
// reaction's ticks the reacting parameters' cells get what their rules make
// of the features the tick read; on any other tick those cells give way and
// carry nothing, so the machine keeps the reaction's last values. The
// pipeline reads the features once a tick, at the tick's moment, so play,
// render and bake give the same values for the same ticks.
#pragma once

#include <vector>

#include "player/react/ReactRules.h"
#include "player/song/Song.h"
#include "player/sound/SoundFeatures.h"

namespace player::react {

class Reaction {
public:
    // No rules: Apply leaves every row as it is.
    Reaction() = default;
    explicit Reaction(std::vector<ReactRule> rules);

    // Sets `row`'s reacting cells (the row has a cell for every parameter)
    // from `features` on a tick of the reaction, and empties them on any
    // other tick (`features` null): a song's cells for a reacting parameter
    // give way either way.
    void Apply(const sound::SoundFeatures* features, SongRow& row);

    const std::vector<ReactRule>& Rules() const { return rules_; }

private:
    std::vector<ReactRule> rules_;
    std::vector<int32_t> steps_;  // each Step rule's scene, by rule
    bool reacted_ = false;        // a tick of the reaction has played
};

}  // namespace player::react
