// Where the tick thread leaves each tick's features for the window's meters.
#pragma once

#include <cstdint>
#include <mutex>

#include "player/sound/SoundFeatures.h"

namespace player {

class FeatureFeed {
public:
    struct Reading {
        sound::SoundFeatures latest;
        uint64_t onsets = 0, beats = 0;  // counted since the start
    };
    void Publish(const sound::SoundFeatures& features);  // tick thread
    Reading Read() const;                                 // any thread

private:
    mutable std::mutex lock_;
    Reading reading_;
};

}  // namespace player
