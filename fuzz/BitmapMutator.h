// Damaged copies of sound bitmap files for the loader's fuzzing: flipped and
// overwritten bytes, truncations, inserted and appended bytes, header fields
// set to huge, negative, zero or off-by-one values, and wrong bit counts and
// compressions. One to three damages a copy, each described in words.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

struct MutatedFile {
    std::vector<uint8_t> bytes;
    std::string damage;  // what was done, e.g. "height = 0x80000000; cut to 61 bytes"
};

MutatedFile MutateBitmap(const std::vector<uint8_t>& original, std::mt19937& random);

}  // namespace fuzz
