/*
 * Keeps the latest features plus running onset and beat totals, so a reader slower than the ticks
 * still notices skipped events.
 */
#include "player/transport/FeatureFeed.h"

namespace player {

void FeatureFeed::Publish(const sound::SoundFeatures& features) {
    std::lock_guard<std::mutex> hold(lock_);
    reading_.latest = features;
    reading_.onsets += features.onset;
    reading_.beats += features.beat;
}

FeatureFeed::Reading FeatureFeed::Read() const {
    std::lock_guard<std::mutex> hold(lock_);
    return reading_;
}

}  // namespace player
