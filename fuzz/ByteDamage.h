// The damages any file's mutator makes of its bytes, whatever the format:
// a flipped bit, a value set to an edge, a cut, bytes inserted, removed or
// repeated. The mutators add the damages their format's structure invites.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

// How many kinds of damage DamageBytes makes, numbered from 0.
constexpr uint32_t kByteDamages = 6;

// Damage number `kind` at byte `at` of `bytes` (not empty), described.
std::string DamageBytes(std::vector<uint8_t>& bytes, size_t at, uint32_t kind, std::mt19937& random);

// A little-endian value of `width` bytes at `at`, bytes past the end read as 0; and set, those past it left out.
uint32_t GetLittle(const std::vector<uint8_t>& bytes, size_t at, int width);
void SetLittle(std::vector<uint8_t>& bytes, size_t at, int width, uint32_t value);

// Values that sit on the edges of what a count, an index or a size may be.
uint32_t EdgeValue(std::mt19937& random, uint32_t old, int width);

}  // namespace fuzz
