// Damaged copies of WAV files for the reader's fuzzing: the damages of any
// file (ByteDamage.h), and chunk sizes, the format's fields and the RIFF
// size set to edge values, chunk names changed, chunks swapped. One to three
// damages a copy, each described in words.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "fuzz/FuzzRunner.h"

namespace fuzz {

MutatedFile MutateWav(const std::vector<uint8_t>& original, std::mt19937& random);

}  // namespace fuzz
