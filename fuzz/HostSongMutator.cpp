/*
 * Gives DamageAFew a routine that makes one random damage in place and returns its description.
 * The routine either passes a low kind to DamageBytes or picks a directory entry and changes its
 * offset, size or name, or the bytes it points at. The choices here come from the caller's
 * generator, so adding or reordering draws changes which file a seed yields.
 */
#include "fuzz/HostSongMutator.h"

#include <algorithm>
#include <cstdio>

#include "fuzz/ByteDamage.h"

namespace fuzz {
namespace {

constexpr size_t kSlotsAt = 8, kSlotBytes = 12, kSlots = 31;

// The stored count may itself be damaged, so it is capped: 0xFFFFFFFF gives 31, and the last entry
// ends at 8 + 31 * 12 = 380.
size_t SlotCount(const std::vector<uint8_t>& bytes) {
    return std::min<size_t>(GetLittle(bytes, 4, 4), kSlots);
}

// One damage, described.
std::string Damage(std::vector<uint8_t>& bytes, std::mt19937& random) {
    if (bytes.empty()) bytes.push_back(0);
    const size_t at = Uniform(random, 0, static_cast<uint32_t>(bytes.size() - 1));
    const uint32_t kind = Uniform(random, 0, 9);
    if (kind < kByteDamages) return DamageBytes(bytes, at, kind, random);
    // The directory and what it points at.
    const size_t slots = SlotCount(bytes);
    if (slots == 0) return "no directory to damage";
    const size_t slot = Uniform(random, 0, static_cast<uint32_t>(slots - 1));
    // Slot 2 starts at 8 + 2 * 12 = 32, with its name at 32, its offset at 36 and its size at 40.
    const size_t entry = kSlotsAt + slot * kSlotBytes;
    // Both ends are clamped, so a directory cut short gives a shorter or empty name.
    const std::string name(bytes.begin() + std::min(entry, bytes.size()),
                           bytes.begin() + std::min(entry + 4, bytes.size()));
    switch (Uniform(random, 6, 9)) {
        case 6: {
            uint32_t value = EdgeValue(random, GetLittle(bytes, entry + 4, 4), 4);
            SetLittle(bytes, entry + 4, 4, value);
            return "the offset of " + name + " = " + Hex(value);
        }
        case 7: {
            uint32_t value = EdgeValue(random, GetLittle(bytes, entry + 8, 4), 4);
            SetLittle(bytes, entry + 8, 4, value);
            return "the size of " + name + " = " + Hex(value);
        }
        case 8: {
            size_t other = kSlotsAt + Uniform(random, 0, static_cast<uint32_t>(slots - 1)) * kSlotBytes;
            // Testing the higher of the two positions keeps both inside a truncated file.
            for (size_t i = 0; i < 4 && std::max(entry, other) + i < bytes.size(); ++i)
                std::swap(bytes[entry + i], bytes[other + i]);
            return "the names of two sections swapped, " + name + " one of them";
        }
        default: {
            // A count at the section's start: a word or a dword.
            size_t start = GetLittle(bytes, entry + 4, 4);
            int width = Uniform(random, 0, 1) ? 2 : 4;
            uint32_t value = EdgeValue(random, GetLittle(bytes, start, width), width);
            SetLittle(bytes, start, width, value);
            return "the first " + std::to_string(width) + " bytes of " + name + " = " + Hex(value);
        }
    }
}

}  // namespace

MutatedFile MutateHostSong(const std::vector<uint8_t>& original, std::mt19937& random) {
    return DamageAFew(original, random, Damage);
}

}  // namespace fuzz
