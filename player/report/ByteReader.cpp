/*
 * A cursor over bytes the reader does not own. Every fixed-size read goes through Take, which
 * checks the room before it moves, so a read that fails leaves the cursor on the item's first
 * byte, the one the error then names. Text and Seek move the cursor themselves and stop at the
 * bytes' end at the latest. CheckCount and ExpectEnd look at what is left without consuming it.
 */
#include "player/report/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace player {

ByteReader::ByteReader(std::string place, uint64_t fileOffset, const uint8_t* bytes, size_t size)
    : place_(std::move(place)), fileOffset_(fileOffset), bytes_(bytes), size_(size) {}

uint32_t ByteReader::Word(const std::string& what) {
    const uint8_t* p = Take(2, what);
    return p[0] | p[1] << 8;
}

uint32_t ByteReader::Dword(const std::string& what) {
    const uint8_t* p = Take(4, what);
    // The top byte is widened to unsigned first: as an int, 0x80 or more shifted by 24 would reach
    // the sign bit. The bytes 01 02 00 80 give 0x80000201.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t ByteReader::Value(int width, const std::string& what) {
    // Any width but 1 and 2 reads four bytes.
    return width == 1 ? Byte(what) : width == 2 ? Word(what) : Dword(what);
}

const uint8_t* ByteReader::Take(size_t count, const std::string& what) {
    if (count > Left())
        Fail(what + " runs past the " + (place_.empty() ? "file" : "section") + "'s end (" + std::to_string(count) +
             " bytes needed, " + std::to_string(Left()) + " left)");
    const uint8_t* p = bytes_ + at_;
    at_ += count;
    return p;
}

std::string ByteReader::Text(const std::string& what) {
    const uint8_t* start = bytes_ + at_;
    const void* zero = std::memchr(start, 0, Left());
    if (!zero) Fail(what + " has no terminating zero before the section's end");
    size_t length = static_cast<const uint8_t*>(zero) - start;
    std::string text(reinterpret_cast<const char*>(start), length);
    // The zero is consumed but not returned: "ab" moves the cursor by three, an empty text by one.
    at_ += length + 1;
    return text;
}

void ByteReader::CheckCount(uint64_t count, uint64_t smallest, const std::string& what) const {
    if (count * smallest > Left())
        Fail(what + ": " + std::to_string(count) + " of at least " + std::to_string(smallest) +
             " bytes each, more than the " + std::to_string(Left()) + " bytes left in the section");
}

void ByteReader::ExpectEnd(const std::string& what) const {
    if (Left() > 0)
        Fail(std::to_string(Left()) + " bytes left over after " + what +
             ": the section's size disagrees with its content");
}

void ByteReader::Seek(size_t position) { at_ = std::min(position, size_); }

void ByteReader::FailAt(size_t position, const std::string& message) const {
    std::string byte = "byte " + std::to_string(fileOffset_ + position);
    // Positions count from the reader's own bytes: position 20 of a section that starts at 100 is
    // reported as byte 120.
    throw ReadError{place_.empty() ? byte : place_ + ", " + byte, message};
}

}  // namespace player
