#include "fuzz/HostSongMutator.h"

#include <algorithm>
#include <cstdio>

namespace fuzz {
namespace {

constexpr size_t kSlotsAt = 8, kSlotBytes = 12, kSlots = 31;

uint32_t Get(const std::vector<uint8_t>& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
    return value;
}

void Set(std::vector<uint8_t>& bytes, size_t at, int width, uint32_t value) {
    for (int i = 0; i < width; ++i) {
        if (at + i < bytes.size()) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Values that sit on the edges of what a count, an index or a size may be.
uint32_t EdgeValue(std::mt19937& random, uint32_t old, int width) {
    const uint32_t top = width == 4 ? 0xFFFFFFFF : (1u << 8 * width) - 1;
    const uint32_t choices[] = {0, 1, old + 1, old - 1, old * 2, top, top / 2, top / 2 + 1, Uniform(random, 0, top)};
    return choices[Uniform(random, 0, std::size(choices) - 1)] & top;
}

size_t SlotCount(const std::vector<uint8_t>& bytes) {
    return std::min<size_t>(Get(bytes, 4, 4), kSlots);
}

// One damage, described.
std::string Damage(std::vector<uint8_t>& bytes, std::mt19937& random) {
    if (bytes.empty()) bytes.push_back(0);
    const size_t at = Uniform(random, 0, static_cast<uint32_t>(bytes.size() - 1));
    switch (Uniform(random, 0, 9)) {
        case 0: {
            int bit = static_cast<int>(Uniform(random, 0, 7));
            bytes[at] ^= static_cast<uint8_t>(1 << bit);
            return "bit " + std::to_string(bit) + " of byte " + std::to_string(at) + " flipped";
        }
        case 1: {
            int width = 1 << Uniform(random, 0, 2);
            uint32_t value = EdgeValue(random, Get(bytes, at, width), width);
            Set(bytes, at, width, value);
            return std::to_string(width) + " bytes at " + std::to_string(at) + " = " + Hex(value);
        }
        case 2: {
            size_t length = Uniform(random, 0, static_cast<uint32_t>(bytes.size() - 1));
            bytes.resize(length);
            return "cut to " + std::to_string(length) + " bytes";
        }
        case 3: {
            size_t count = Uniform(random, 1, 16);
            std::vector<uint8_t> inserted(count);
            for (uint8_t& byte : inserted) byte = static_cast<uint8_t>(Uniform(random, 0, 255));
            bytes.insert(bytes.begin() + at, inserted.begin(), inserted.end());
            return std::to_string(count) + " bytes inserted at " + std::to_string(at);
        }
        case 4: {
            size_t count = std::min<size_t>(Uniform(random, 1, 16), bytes.size() - at);
            bytes.erase(bytes.begin() + at, bytes.begin() + at + count);
            return std::to_string(count) + " bytes removed at " + std::to_string(at);
        }
        case 5: {
            size_t count = std::min<size_t>(Uniform(random, 1, 64), bytes.size() - at);
            std::vector<uint8_t> copy(bytes.begin() + at, bytes.begin() + at + count);
            bytes.insert(bytes.begin() + at, copy.begin(), copy.end());
            return std::to_string(count) + " bytes at " + std::to_string(at) + " repeated";
        }
    }
    // The directory and what it points at.
    const size_t slots = SlotCount(bytes);
    if (slots == 0) return "no directory to damage";
    const size_t slot = Uniform(random, 0, static_cast<uint32_t>(slots - 1));
    const size_t entry = kSlotsAt + slot * kSlotBytes;
    const std::string name(bytes.begin() + std::min(entry, bytes.size()),
                           bytes.begin() + std::min(entry + 4, bytes.size()));
    switch (Uniform(random, 6, 9)) {
        case 6: {
            uint32_t value = EdgeValue(random, Get(bytes, entry + 4, 4), 4);
            Set(bytes, entry + 4, 4, value);
            return "the offset of " + name + " = " + Hex(value);
        }
        case 7: {
            uint32_t value = EdgeValue(random, Get(bytes, entry + 8, 4), 4);
            Set(bytes, entry + 8, 4, value);
            return "the size of " + name + " = " + Hex(value);
        }
        case 8: {
            size_t other = kSlotsAt + Uniform(random, 0, static_cast<uint32_t>(slots - 1)) * kSlotBytes;
            for (size_t i = 0; i < 4 && std::max(entry, other) + i < bytes.size(); ++i)
                std::swap(bytes[entry + i], bytes[other + i]);
            return "the names of two sections swapped, " + name + " one of them";
        }
        default: {
            // A count at the section's start: a word or a dword.
            size_t start = Get(bytes, entry + 4, 4);
            int width = Uniform(random, 0, 1) ? 2 : 4;
            uint32_t value = EdgeValue(random, Get(bytes, start, width), width);
            Set(bytes, start, width, value);
            return "the first " + std::to_string(width) + " bytes of " + name + " = " + Hex(value);
        }
    }
}

}  // namespace

MutatedFile MutateHostSong(const std::vector<uint8_t>& original, std::mt19937& random) {
    MutatedFile mutated{original, {}};
    int damages = static_cast<int>(Uniform(random, 1, 3));
    for (int i = 0; i < damages; ++i) mutated.damage += (i ? "; " : "") + Damage(mutated.bytes, random);
    return mutated;
}

}  // namespace fuzz
