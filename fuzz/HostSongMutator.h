// Damaged copies of host songs for the reader's fuzzing: flipped and
// overwritten bytes, words and dwords set to edge values, truncations,
// inserted, removed and repeated bytes, section directory entries moved,
// resized or swapped, and the counts at a section's start set wrong. One to
// three damages a copy, each described in words.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "fuzz/FuzzRunner.h"

namespace fuzz {

MutatedFile MutateHostSong(const std::vector<uint8_t>& original, std::mt19937& random);

}  // namespace fuzz
