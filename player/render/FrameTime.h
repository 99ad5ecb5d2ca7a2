// Song time for a render: frame K of a video stands at K frame periods (the
// display's timer, common/FramePeriod.h), and shows the machine after every
// tick due by then.
#pragma once

#include <cstdint>

#include "common/FramePeriod.h"

namespace player {

// The frames of a video `seconds` long: every frame whose moment falls before its end.
uint64_t FramesFor(double seconds);

// The moment of frame `frame`, in seconds of song time.
inline double FrameSeconds(uint64_t frame) { return static_cast<double>(frame) / kFramesPerSecond; }

}  // namespace player
