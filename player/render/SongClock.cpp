#include "player/render/SongClock.h"

#include <cmath>

namespace player {
namespace {

// Frame and tick moments are sums and products of decimal fractions; a tick
// due within this much after a frame's moment counts as due at it.
constexpr double kSameMoment = 1e-9;

}  // namespace

uint64_t FramesFor(double seconds) {
    return static_cast<uint64_t>(std::ceil(seconds * kFramesPerSecond - kSameMoment * kFramesPerSecond));
}

SongClock::SongClock(SongPlayer& player) : player_(player), nextDue_(player.Advance(0)) {}

void SongClock::PlayUntil(double seconds) {
    while (nextDue_ <= seconds + kSameMoment) nextDue_ = player_.Advance(nextDue_);
}

}  // namespace player
