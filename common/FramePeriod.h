// How often the display draws: the period of its window's frame timer. The
// machine's display is redrawn on this timer and its scenes animate by a
// fixed step a frame; the player's render places frame K at K periods of song
// time, and its statistics and the benchmark measure against this rate. Plain
// constants without a dependency, so the machine's side and the player's both
// include them.
#pragma once

constexpr unsigned kFramePeriodMs = 20;
constexpr int kFramesPerSecond = 1000 / kFramePeriodMs;
static_assert(1000 % kFramePeriodMs == 0, "a whole number of frames a second");
