/*
 * Makes one random damage to a WAV file's bytes and says in words what it did; DamageAFew is given
 * that routine. Low kinds go to DamageBytes, the next sets the RIFF size, and the rest need at
 * least one chunk. Chunks walks the bytes afresh each time, so these aim at the layout that
 * earlier damages left.
 */
#include "fuzz/WavMutator.h"

#include <algorithm>
#include <iterator>

#include "fuzz/ByteDamage.h"

namespace fuzz {
namespace {

constexpr size_t kFirstChunk = 12;  // after "RIFF", its size and "WAVE"

struct Chunk {
    size_t at;  // its id's first byte
    std::string id;
};

// The chunks as a reader walks them, as far as their sizes lead.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& bytes) {
    std::vector<Chunk> chunks;
    // A chunk counts once its 8-byte header fits, even if its body runs past the end. The cap of
    // 64 bounds the list, since empty chunks advance only 8 bytes.
    for (size_t at = kFirstChunk; at + 8 <= bytes.size() && chunks.size() < 64;) {
        chunks.push_back({at, std::string(bytes.begin() + at, bytes.begin() + at + 4)});
        // An odd size is followed by a pad byte: a chunk at 12 with size 5 leads to 12 + 8 + 5 + 1
        // = 26.
        at += 8 + static_cast<size_t>(GetLittle(bytes, at + 4, 4)) + (bytes[at + 4] & 1);
    }
    return chunks;
}

// One damage, described.
std::string Damage(std::vector<uint8_t>& bytes, std::mt19937& random) {
    // On an empty vector size() - 1 would wrap, leaving no valid index to draw.
    if (bytes.empty()) bytes.push_back(0);
    const size_t at = Uniform(random, 0, static_cast<uint32_t>(bytes.size() - 1));
    const uint32_t kind = Uniform(random, 0, 10);
    if (kind < kByteDamages) return DamageBytes(bytes, at, kind, random);
    if (kind == kByteDamages) {
        uint32_t value = EdgeValue(random, GetLittle(bytes, 4, 4), 4);
        SetLittle(bytes, 4, 4, value);
        return "the RIFF size = " + Hex(value);
    }
    const std::vector<Chunk> chunks = Chunks(bytes);
    if (chunks.empty()) return "no chunk to damage";
    const Chunk& chunk = chunks[Uniform(random, 0, static_cast<uint32_t>(chunks.size() - 1))];
    switch (kind) {
        case kByteDamages + 1: {
            uint32_t value = EdgeValue(random, GetLittle(bytes, chunk.at + 4, 4), 4);
            SetLittle(bytes, chunk.at + 4, 4, value);
            return "the size of \"" + chunk.id + "\" = " + Hex(value);
        }
        case kByteDamages + 2: {
            // The format's fields: tag, channels, rate, bytes a second, frame,
            // bits, extension size, valid bits, channel mask, sub-format.
            const size_t fields[][2] = {{0, 2}, {2, 2}, {4, 4}, {8, 4}, {12, 2}, {14, 2},
                                        {16, 2}, {18, 2}, {20, 4}, {24, 2}};
            auto format = std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.id == "fmt "; });
            if (format == chunks.end()) return "no \"fmt \" chunk to damage";
            const size_t* field = fields[Uniform(random, 0, std::size(fields) - 1)];
            const int width = static_cast<int>(field[1]);
            // Field offsets count from the chunk's body, 8 bytes past its id: with "fmt " at 12,
            // the bits field is at 12 + 8 + 14 = 34.
            uint32_t value = EdgeValue(random, GetLittle(bytes, format->at + 8 + field[0], width), width);
            SetLittle(bytes, format->at + 8 + field[0], width, value);
            return "the format's bytes " + std::to_string(field[0]) + " = " + Hex(value);
        }
        case kByteDamages + 3: {
            const char* names[] = {"fmt ", "data", "LIST", "\0\0\0\0", "RIFF"};
            const char* name = names[Uniform(random, 0, std::size(names) - 1)];
            // Copies by count, since a name of zero bytes would read as an empty string. chunk.id
            // is a separate copy, so the description gives the old name.
            std::copy(name, name + 4, bytes.begin() + chunk.at);
            return "\"" + chunk.id + "\" renamed";
        }
        default: {
            // Two chunks swapped: the second's bytes moved before the first.
            const Chunk& other = chunks[Uniform(random, 0, static_cast<uint32_t>(chunks.size() - 1))];
            size_t first = std::min(chunk.at, other.at), second = std::max(chunk.at, other.at);
            if (first == second) return "a chunk swapped with itself";
            size_t end = std::min(bytes.size(), second + 8 + static_cast<size_t>(GetLittle(bytes, second + 4, 4)));
            // With first 12, second 40 and end 60, bytes 40 to 59 move to 12 and bytes 12 to 39
            // move to 32, along with any chunks between the two.
            std::rotate(bytes.begin() + first, bytes.begin() + second, bytes.begin() + end);
            return "the chunks at " + std::to_string(first) + " and " + std::to_string(second) + " swapped";
        }
    }
}

}  // namespace

MutatedFile MutateWav(const std::vector<uint8_t>& original, std::mt19937& random) {
    return DamageAFew(original, random, Damage);
}

}  // namespace fuzz
