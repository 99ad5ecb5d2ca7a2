/*
 * Holds damages that need no knowledge of a file's format. DamageBytes changes the buffer in place
 * at a position and kind its caller has chosen, and draws the remaining details from the
 * generator. For an edge value it reads the old number with GetLittle, varies it with EdgeValue
 * and writes it back with SetLittle.
 */
#include "fuzz/ByteDamage.h"

#include <iterator>

#include "fuzz/FuzzRunner.h"

namespace fuzz {

uint32_t GetLittle(const std::vector<uint8_t>& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
    return value;
}

void SetLittle(std::vector<uint8_t>& bytes, size_t at, int width, uint32_t value) {
    for (int i = 0; i < width; ++i) {
        if (at + i < bytes.size()) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t EdgeValue(std::mt19937& random, uint32_t old, int width) {
    // Width 4 stands apart because shifting a 32-bit value by 32 is undefined. Width 2 gives
    // 0xFFFF, whose halves 0x7FFF and 0x8000 are the signed limits.
    const uint32_t top = width == 4 ? 0xFFFFFFFF : (1u << 8 * width) - 1;
    const uint32_t choices[] = {0, 1, old + 1, old - 1, old * 2, top, top / 2, top / 2 + 1, Uniform(random, 0, top)};
    // The mask brings wrapped values back into the width: an old value of 0 less 1 becomes 0xFF in
    // one byte.
    return choices[Uniform(random, 0, std::size(choices) - 1)] & top;
}

// The position must lie inside the buffer, since the bit flip indexes it directly.
std::string DamageBytes(std::vector<uint8_t>& bytes, size_t at, uint32_t kind, std::mt19937& random) {
    switch (kind) {
        case 0: {
            int bit = static_cast<int>(Uniform(random, 0, 7));
            bytes[at] ^= static_cast<uint8_t>(1 << bit);
            return "bit " + std::to_string(bit) + " of byte " + std::to_string(at) + " flipped";
        }
        case 1: {
            int width = 1 << Uniform(random, 0, 2);
            uint32_t value = EdgeValue(random, GetLittle(bytes, at, width), width);
            SetLittle(bytes, at, width, value);
            return std::to_string(width) + " bytes at " + std::to_string(at) + " = " + Hex(value);
        }
        case 2: {
            // The new length may be 0, so a caller must handle an empty buffer before damaging it
            // again.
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
            // Clipped to what is left: at byte 98 of 100, at most 2 bytes go.
            size_t count = std::min<size_t>(Uniform(random, 1, 16), bytes.size() - at);
            bytes.erase(bytes.begin() + at, bytes.begin() + at + count);
            return std::to_string(count) + " bytes removed at " + std::to_string(at);
        }
        default: {
            size_t count = std::min<size_t>(Uniform(random, 1, 64), bytes.size() - at);
            // Copied out first because a vector may not insert a range of its own elements.
            // Repeating two bytes at 1 turns A B C D into A B C B C D.
            std::vector<uint8_t> copy(bytes.begin() + at, bytes.begin() + at + count);
            bytes.insert(bytes.begin() + at, copy.begin(), copy.end());
            return std::to_string(count) + " bytes at " + std::to_string(at) + " repeated";
        }
    }
}

}  // namespace fuzz
