// One bounded cursor for the player's binary input (a host song's sections,
// a WAV file): every read checks the bytes left and a failure names the byte
// at fault, as a ReadError thrown from where the reading stops, which the
// reader catches where it gives its ReadResult. Little-endian, as both formats are.
//
//   ByteReader chunk("section PATT", fileOffset, bytes, size);
//   uint32_t rows = chunk.Word("the row count");
//   chunk.CheckCount(rows, rowBytes, "the rows");
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/report/ReadResult.h"

namespace player {

class ByteReader {
public:
    // The `size` bytes at `bytes`, which must outlive the reader; `place`
    // names them in errors ("header", "section MACH"; empty: the file's own
    // bytes), and `fileOffset` is where they start in the file.
    ByteReader(std::string place, uint64_t fileOffset, const uint8_t* bytes, size_t size);

    uint32_t Byte(const std::string& what) { return Take(1, what)[0]; }
    uint32_t Word(const std::string& what);
    uint32_t Dword(const std::string& what);
    int32_t Int(const std::string& what) { return static_cast<int32_t>(Dword(what)); }
    // A value of 1, 2 or 4 bytes.
    uint32_t Value(int width, const std::string& what);
    // The next `count` bytes, there in full.
    const uint8_t* Take(size_t count, const std::string& what);
    void Skip(size_t count, const std::string& what) { Take(count, what); }
    // A zero-terminated text; the zero must lie inside the bytes.
    std::string Text(const std::string& what);

    // A count read from the file must leave room for that many items of at
    // least `smallest` bytes each, or it would loop or allocate for nothing.
    void CheckCount(uint64_t count, uint64_t smallest, const std::string& what) const;
    void ExpectEnd(const std::string& what) const;

    size_t Left() const { return size_ - at_; }
    size_t Position() const { return at_; }
    // Moves to `position` from the bytes' start, at most their end.
    void Seek(size_t position);
    void Rewind() { at_ = 0; }

    // Stops the reading: the error names the byte read next, or the one at `position`.
    [[noreturn]] void Fail(const std::string& message) const { FailAt(at_, message); }
    [[noreturn]] void FailAt(size_t position, const std::string& message) const;

protected:
    // A reader whose bytes come after it is made: View gives them.
    ByteReader(std::string place, uint64_t fileOffset) : place_(std::move(place)), fileOffset_(fileOffset) {}
    void View(const uint8_t* bytes, size_t size) {
        bytes_ = bytes;
        size_ = size;
    }

private:
    std::string place_;
    uint64_t fileOffset_;
    const uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
    size_t at_ = 0;
};

}  // namespace player
