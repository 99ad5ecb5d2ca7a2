/*
 * Rounds a length up to whole frames, ignoring an excess of at most kSameMoment.
 */
#include "player/render/FrameTime.h"

#include <cmath>

#include "player/song/Tempo.h"

namespace player {

uint64_t FramesFor(double seconds) {
    return static_cast<uint64_t>(std::ceil(seconds * kFramesPerSecond - kSameMoment * kFramesPerSecond));
}

}  // namespace player
