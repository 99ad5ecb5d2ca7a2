// Damaged copies of sound bitmap files for the loader's fuzzing: flipped and
// overwritten bytes, truncations, inserted and appended bytes, header fields
// set to huge, negative, zero or off-by-one values, and wrong bit counts and
// compressions. One to three damages a copy, each described in words.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fuzz/FuzzRunner.h"

namespace fuzz {

MutatedFile MutateBitmap(const std::vector<uint8_t>& original, std::mt19937& random);

}  // namespace fuzz
