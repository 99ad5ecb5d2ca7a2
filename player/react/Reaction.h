// Plays the rules against the analysed sound, tick by tick: each tick's row
// of the song with the reacting parameters' cells replaced by what their
// rules make of the sound at that tick's time. Every path that ticks (play,
// render, bake) calls React once a tick with the tick's length, so the same
// sound and rules give the same values tick for tick.
#pragma once

#include <vector>

#include "player/react/ReactRules.h"
#include "player/song/Song.h"
#include "player/sound/SoundAnalysis.h"

namespace player::react {

class Reaction {
public:
    // No rules: React gives the song's rows as they are. `analysis` must outlive the reaction.
    Reaction() = default;
    Reaction(std::vector<ReactRule> rules, const sound::SoundAnalysis& analysis, size_t columns);

    // The row to play on the next tick, which lasts `tickSeconds`: `songRow`
    // with every reacting cell set from the sound at the tick's time. The
    // first tick is at 0 s, each later one a tick's length after the one
    // before.
    SongRow React(const SongRow& songRow, double tickSeconds);

    bool Reacts() const { return !rules_.empty(); }
    const std::vector<ReactRule>& Rules() const { return rules_; }
    // The features the last tick read, and its time.
    const sound::SoundFeatures& LastFeatures() const { return features_; }
    double LastTickSeconds() const { return previous_; }

private:
    std::vector<ReactRule> rules_;
    const sound::SoundAnalysis* analysis_ = nullptr;
    size_t columns_ = 0;
    std::vector<int32_t> steps_;  // each Step rule's scene, by rule
    double now_ = 0;              // the next tick's time
    double previous_ = -1;        // the last tick's; below 0 before the first
    sound::SoundFeatures features_;
};

}  // namespace player::react
