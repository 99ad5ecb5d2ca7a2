/*
 * Makes a damaged copy of a bitmap and puts each change into words. MutateBitmap hands Damage to
 * DamageAFew, which runs it on one buffer, so later damage works on what earlier damage left. Each
 * time, Damage looks at the header as it now stands, picks the matching field table and draws one
 * of eight equally likely cases. Chance comes solely from the generator passed in, which lets a
 * seed remake a file.
 */
#include "fuzz/BitmapMutator.h"

#include <algorithm>
#include <cstdio>

namespace fuzz {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;

// Offsets count from the start of the file, so the header after the file header begins at 14.
struct Field {
    const char* name;
    size_t offset;
    int width;  // bytes
};

// The fields of the file header and of the Windows info header with its colour masks.
const Field kInfoFields[] = {
    {"file size", 2, 4},   {"pixel offset", 10, 4}, {"header size", 14, 4}, {"width", 18, 4},
    {"height", 22, 4},     {"planes", 26, 2},       {"bit count", 28, 2},   {"compression", 30, 4},
    {"image size", 34, 4}, {"colours used", 46, 4}, {"red mask", 54, 4},    {"green mask", 58, 4},
    {"blue mask", 62, 4},
};
// The OS/2 core header's 16-bit fields.
const Field kCoreFields[] = {
    {"file size", 2, 4}, {"pixel offset", 10, 4}, {"header size", 14, 4},
    {"width", 18, 2},    {"height", 20, 2},       {"planes", 22, 2},     {"bit count", 24, 2},
};

// Builds the little-endian value from its highest byte down, taking bytes past the end as 0, so a
// field cut off by truncation still reads as a number.
uint32_t GetField(const std::vector<uint8_t>& bytes, const Field& field) {
    uint32_t value = 0;
    for (int i = field.width - 1; i >= 0; --i) {
        size_t at = field.offset + i;
        value = value << 8 | (at < bytes.size() ? bytes[at] : 0);
    }
    return value;
}

void SetField(std::vector<uint8_t>& bytes, const Field& field, uint32_t value) {
    for (int i = 0; i < field.width; ++i) {
        // Bytes past the end are dropped, so setting a field does not grow the file. A two-byte
        // field keeps the low 16 bits: 0xFFFF0000 is stored as 0.
        if (field.offset + i < bytes.size()) bytes[field.offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The name must be in the table, because the search result is used unchecked. Both tables hold
// "bit count"; "compression" is in kInfoFields alone.
const Field& Named(const Field* fields, size_t count, const std::string& name) {
    return *std::find_if(fields, fields + count, [&](const Field& field) { return field.name == name; });
}

bool HasCoreHeader(const std::vector<uint8_t>& bytes) {
    // The four-byte header size ends at byte 18; a file shorter than that is handled with the info
    // header's fields.
    return bytes.size() >= kFileHeaderBytes + 4 && GetField(bytes, {"", kFileHeaderBytes, 4}) == kCoreHeaderBytes;
}

// Values that sit on the edges a size or count check has to get right.
uint32_t EdgeValue(std::mt19937& random, uint32_t original, size_t fileSize) {
    const uint32_t edges[] = {0,      1,          2,          0x7F,       0x80,       0xFF,
                              0x100,  0x7FFF,     0x8000,     0xFFFF,     0x10000,    0x4000,
                              0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFF0000};
    // Unsigned arithmetic wraps, so 0 - 1 gives 0xFFFFFFFF. Adding the file size pushes an offset
    // beyond the end: 54 in a file of 1078 bytes becomes 1132.
    switch (Uniform(random, 0, 6)) {
        case 0: return original + 1;
        case 1: return original - 1;
        case 2: return original * 2;
        case 3: return static_cast<uint32_t>(-static_cast<int32_t>(original));  // a negative size
        case 4: return original + static_cast<uint32_t>(fileSize);
        case 5: return static_cast<uint32_t>(random());
        default: return edges[Uniform(random, 0, std::size(edges) - 1)];
    }
}

// Where most damage lands: the headers and the palette, which the loader reads.
size_t Position(std::mt19937& random, size_t size) {
    // The size must not be 0, or size - 1 would wrap. Three draws in four stay within the first
    // 200 bytes and the fourth may land anywhere; the result is below size.
    const size_t headers = std::min<size_t>(size, 200);
    return Uniform(random, 0, 3) ? Uniform(random, 0, headers - 1) : Uniform(random, 0, size - 1);
}

std::string Damage(std::vector<uint8_t>& bytes, std::mt19937& random) {
    // An earlier cut may have left nothing, and the cases below need at least one byte.
    if (bytes.empty()) {
        bytes.assign(Uniform(random, 1, 64), static_cast<uint8_t>(random()));
        return "refilled with " + std::to_string(bytes.size()) + " bytes";
    }
    // Decided afresh for each damage: once a damage has changed the header size to or from 12, the
    // next one uses the other table.
    const bool core = HasCoreHeader(bytes);
    const Field* fields = core ? kCoreFields : kInfoFields;
    const size_t fieldCount = core ? std::size(kCoreFields) : std::size(kInfoFields);
    switch (Uniform(random, 0, 7)) {
        case 0: {
            const uint32_t flips = Uniform(random, 1, 8);
            for (uint32_t i = 0; i < flips; ++i) bytes[Position(random, bytes.size())] ^= 1 << Uniform(random, 0, 7);
            return "flipped " + std::to_string(flips) + " bits";
        }
        case 1: {
            const uint32_t changes = Uniform(random, 1, 8);
            for (uint32_t i = 0; i < changes; ++i)
                bytes[Position(random, bytes.size())] = static_cast<uint8_t>(random());
            return "overwrote " + std::to_string(changes) + " bytes";
        }
        case 2: {
            // The position is below the current size, so this does shorten the file, possibly to
            // nothing.
            bytes.resize(Position(random, bytes.size()));
            return "cut to " + std::to_string(bytes.size()) + " bytes";
        }
        // Two of the eight draws lead here, which makes header fields twice as likely as any other
        // damage.
        case 3:
        case 4: {
            const Field& field = fields[Uniform(random, 0, fieldCount - 1)];
            const uint32_t value = EdgeValue(random, GetField(bytes, field), bytes.size());
            SetField(bytes, field, value);
            return std::string(field.name) + " = " + Hex(value);
        }
        case 5: {
            const uint32_t bitCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 48, 64, 0xFFFF};
            const uint32_t bitCount = bitCounts[Uniform(random, 0, std::size(bitCounts) - 1)];
            SetField(bytes, Named(fields, fieldCount, "bit count"), bitCount);
            std::string damage = "bit count = " + std::to_string(bitCount);
            // The core table has no compression field, so looking it up there would run off the
            // table.
            if (!core && Uniform(random, 0, 1)) {
                const uint32_t compression =
                    Uniform(random, 0, 3) ? Uniform(random, 0, 6) : static_cast<uint32_t>(random());
                SetField(bytes, Named(fields, fieldCount, "compression"), compression);
                damage += ", compression = " + Hex(compression);
            }
            return damage;
        }
        case 6: {
            const size_t at = Position(random, bytes.size());
            const uint32_t count = Uniform(random, 1, 64);
            // One random byte is drawn and repeated count times, and what follows moves up, away
            // from the offsets the headers give.
            bytes.insert(bytes.begin() + at, count, static_cast<uint8_t>(random()));
            return "inserted " + std::to_string(count) + " bytes at " + std::to_string(at);
        }
        default: {
            const uint32_t count = Uniform(random, 1, 4096);
            for (uint32_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(random()));
            return "appended " + std::to_string(count) + " bytes";
        }
    }
}

}  // namespace

MutatedFile MutateBitmap(const std::vector<uint8_t>& original, std::mt19937& random) {
    return DamageAFew(original, random, Damage);
}

}  // namespace fuzz
