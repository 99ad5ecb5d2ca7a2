#include "player/sound/WavReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "player/report/Report.h"

namespace player::sound {
namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;
// The GUID of an extensible format after its first two bytes, which carry the plain format's tag.
constexpr uint8_t kFormatGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// A 32-bit size that says "not known here": a stream's, or RF64's, whose "ds64" chunk has the size.
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr size_t kFormatBytesRead = 40;  // an extensible format's "fmt " body; the rest of a longer one is skipped

uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Dword(const uint8_t* at) { return Word(at) | static_cast<uint32_t>(Word(at + 2)) << 16; }
uint64_t Qword(const uint8_t* at) { return Dword(at) | static_cast<uint64_t>(Dword(at + 4)) << 32; }

// Raw header values until ReadFormat returns true. From then on the ranges checked there hold, and
// blockAlign is at least 1, which Decode needs to divide by it.
struct Format {
    uint16_t tag = 0;  // kPcm or kFloat, an extensible format's too
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;  // of each sample's container
    int blockAlign = 0;
};

// The samples of a "data" chunk, read a block at a time from the stream.
class WavStream final : public SoundStream {
public:
    // `in` stands at the first frame of `frames`.
    WavStream(std::unique_ptr<std::istream> in, const Format& format, uint64_t frames)
        : in_(std::move(in)), format_(format), frames_(frames) {}

    int SampleRate() const override { return format_.sampleRate; }
    int Channels() const override { return format_.channels; }
    uint64_t Frames() const override { return frames_; }

    size_t Read(float* out, size_t frames) override {
        frames = static_cast<size_t>(std::min<uint64_t>(frames, frames_ - read_));
        bytes_.resize(frames * format_.blockAlign);
        in_->read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
        const size_t got = static_cast<size_t>(in_->gcount()) / format_.blockAlign;
        Decode(bytes_.data(), out, got * format_.channels);
        read_ += got;
        if (got < frames) frames_ = read_;  // the file could not be read further: the sound ends here
        return got;
    }

private:
    void Decode(const uint8_t* in, float* out, size_t samples) const {
        switch (format_.bits) {
            case 8:
                for (size_t i = 0; i < samples; ++i) out[i] = (in[i] - 128) / 128.0f;
                return;
            case 16:
                for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(Word(in + 2 * i)) / 32768.0f;
                return;
            case 24:
                for (size_t i = 0, at = 0; i < samples; ++i, at += 3) {
                    const uint32_t bits = uint32_t{in[at]} << 8 | uint32_t{in[at + 1]} << 16 |
                                          uint32_t{in[at + 2]} << 24;
                    out[i] = static_cast<int32_t>(bits) / 2147483648.0f;
                }
                return;
            default:
                break;
        }
        if (format_.tag == kPcm) {
            for (size_t i = 0; i < samples; ++i)
                out[i] = static_cast<float>(static_cast<int32_t>(Dword(in + 4 * i)) / 2147483648.0);
            return;
        }
        for (size_t i = 0; i < samples; ++i) {
            float value;
            std::memcpy(&value, in + 4 * i, sizeof value);
            // A NaN would poison every sum after it.
            out[i] = std::isnan(value) ? 0.0f : std::fmax(-1.0f, std::fmin(1.0f, value));
        }
    }

    std::unique_ptr<std::istream> in_;
    Format format_;
    uint64_t frames_;
    uint64_t read_ = 0;           // frames read so far
    std::vector<uint8_t> bytes_;  // the last block's bytes
};

// Reads the header up to the first frame: where the samples are and how they are stored.
class Header {
public:
    Header(std::unique_ptr<std::istream> in, const std::string& name) : in_(std::move(in)), name_(name) {}

    WavOpening Read() {
        in_->seekg(0, std::ios::end);
        const std::streamoff end = in_->tellg();
        if (end < 0) return Fail(0, "cannot read the file");
        size_ = static_cast<uint64_t>(end);
        uint8_t riff[12];
        const bool riffOrRf64 = Bytes(0, riff, sizeof riff) &&
                                (std::memcmp(riff, "RIFF", 4) == 0 || std::memcmp(riff, "RF64", 4) == 0);
        if (!riffOrRf64 || std::memcmp(riff + 8, "WAVE", 4) != 0)
            return Fail(0, "not a WAV file (no RIFF WAVE header)");
        // The RIFF size is often wrong in files written as a stream; the chunks say where things are.
        uint64_t at = 12;
        uint64_t dataAt = 0, dataBytes = 0;
        uint64_t largeDataBytes = kUnknownSize;  // RF64's "ds64" size of the "data" chunk
        bool haveFormat = false, haveData = false;
        while (at + 8 <= size_ && !(haveFormat && haveData)) {
            uint8_t chunk[8];
            if (!Bytes(at, chunk, sizeof chunk)) return Fail(at, "cannot read the file here");
            const char* id = reinterpret_cast<const char*>(chunk);
            uint64_t size = Dword(chunk + 4);
            const uint64_t body = at + 8;
            const uint64_t left = size_ - body;
            if (std::memcmp(id, "data", 4) == 0) {
                haveData = true;
                dataAt = body;
                if (size == kUnknownSize) size = largeDataBytes;
                if (size > left) {
                    // A stream's unknown size, or a file cut short: the samples there are.
                    if (size != kUnknownSize)
                        notes_.push_back(name_ + ": the file ends inside its samples: " + std::to_string(left) +
                                         " of " + std::to_string(size) + " bytes are there");
                    size = left;
                }
                dataBytes = size;
            } else if (size > left) {
                return Fail(at, "chunk \"" + Printable(id) + "\" of " + std::to_string(size) +
                                    " bytes runs past the end of the file");
            } else if (std::memcmp(id, "fmt ", 4) == 0) {
                if (haveFormat) return Fail(at, "a second \"fmt \" chunk");
                uint8_t fmt[kFormatBytesRead];
                if (!Bytes(body, fmt, static_cast<size_t>(std::min<uint64_t>(size, sizeof fmt))))
                    return Fail(body, "cannot read the file here");
                if (!ReadFormat(body, fmt, static_cast<size_t>(size))) return Failure();
                haveFormat = true;
            } else if (std::memcmp(id, "ds64", 4) == 0) {
                // The sizes of RF64: the RIFF's, the data's and the frames', 64 bits each.
                uint8_t sizes[24];
                if (size < sizeof sizes)
                    return Fail(at, "the \"ds64\" chunk is " + std::to_string(size) + " bytes, too short");
                if (!Bytes(body, sizes, sizeof sizes)) return Fail(body, "cannot read the file here");
                largeDataBytes = Qword(sizes + 8);
            }
            at = body + size + (size & 1);  // chunks are padded to an even length
        }
        if (!haveFormat) return Fail(at, "no \"fmt \" chunk: the file does not say how its samples are stored");
        if (!haveData) return Fail(at, "no \"data\" chunk: the file holds no samples");
        const uint64_t frames = dataBytes / format_.blockAlign;
        if (frames == 0) return Fail(dataAt, "the \"data\" chunk holds no samples");
        if (dataBytes % format_.blockAlign != 0 && notes_.empty())
            notes_.push_back(name_ + ": the samples end inside a frame; its bytes are left out");
        in_->clear();
        in_->seekg(static_cast<std::streamoff>(dataAt));
        if (!*in_) return Fail(dataAt, "cannot read the file here");
        return WavOpening::Read(std::make_unique<WavStream>(std::move(in_), format_, frames), std::move(notes_));
    }

private:
    // `count` bytes from `at`; false if the file does not hold them or cannot be read.
    bool Bytes(uint64_t at, uint8_t* out, size_t count) {
        if (at > size_ || count > size_ - at) return false;
        in_->clear();
        in_->seekg(static_cast<std::streamoff>(at));
        in_->read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<size_t>(in_->gcount()) == count;
    }

    // `fmt` the first bytes of the "fmt " chunk's body, which is `size` bytes long and starts at byte `at`.
    bool ReadFormat(uint64_t at, const uint8_t* fmt, size_t size) {
        if (size < 16) return Failed(at, "the \"fmt \" chunk is " + std::to_string(size) + " bytes, too short");
        format_.tag = Word(fmt);
        format_.channels = Word(fmt + 2);
        uint32_t rate = Dword(fmt + 4);
        format_.blockAlign = Word(fmt + 12);
        format_.bits = Word(fmt + 14);
        if (format_.tag == kExtensible) {
            if (size < 40 || Word(fmt + 16) < 22)
                return Failed(at, "an extensible format whose \"fmt \" chunk is too short for its sub-format");
            if (std::memcmp(fmt + 26, kFormatGuidTail, sizeof kFormatGuidTail) != 0)
                return Failed(at + 24, "an extensible format of a sub-format other than PCM or float");
            format_.tag = Word(fmt + 24);
        }
        if (format_.tag != kPcm && format_.tag != kFloat)
            return Failed(at, "samples in format " + std::to_string(format_.tag) +
                                  ": only PCM (1) and 32-bit float (3) are read");
        if (format_.channels < 1 || format_.channels > 8)
            return Failed(at + 2, std::to_string(format_.channels) + " channels: 1 to 8 are read");
        if (rate < 8000 || rate > 192000)
            return Failed(at + 4, std::to_string(rate) + " samples a second: 8000 to 192000 are read");
        format_.sampleRate = static_cast<int>(rate);
        bool pcmBits = format_.bits == 8 || format_.bits == 16 || format_.bits == 24 || format_.bits == 32;
        if (format_.tag == kPcm ? !pcmBits : format_.bits != 32)
            return Failed(at + 14, std::to_string(format_.bits) + "-bit " +
                                       (format_.tag == kPcm ? "PCM: 8, 16, 24 and 32 bits are read"
                                                            : "float: 32-bit float is read"));
        if (format_.blockAlign != format_.channels * format_.bits / 8)
            return Failed(at + 12, "a frame of " + std::to_string(format_.blockAlign) + " bytes for " +
                                       player::Counted(format_.channels, "channel") + " of " +
                                       std::to_string(format_.bits) + " bits");
        return true;
    }

    // Makes a chunk id fit for a message. The id has no terminating zero, so exactly four bytes
    // are taken, and those outside printable ASCII become escapes such as \x00.
    static std::string Printable(const char* id) {
        std::string text;
        for (int i = 0; i < 4; ++i) {
            unsigned char c = static_cast<unsigned char>(id[i]);
            if (c >= 0x20 && c < 0x7F) {
                text += static_cast<char>(c);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                text += escaped;
            }
        }
        return text;
    }

    // Keeps the error for Failure(); false, for `return Failed(...)` out of a check.
    bool Failed(uint64_t at, const std::string& what) {
        error_ = {name_ + ": byte " + std::to_string(at), what};
        return false;
    }
    WavOpening Failure() { return WavOpening::Failed(std::move(error_)); }
    WavOpening Fail(uint64_t at, const std::string& what) {
        Failed(at, what);
        return Failure();
    }

    std::unique_ptr<std::istream> in_;
    const std::string& name_;
    uint64_t size_ = 0;  // the file's, in bytes
    Format format_;
    std::vector<std::string> notes_;
    ReadError error_;
};

}  // namespace

WavOpening OpenWav(std::unique_ptr<std::istream> bytes, const std::string& name) {
    return Header(std::move(bytes), name).Read();
}

WavOpening OpenWav(const std::string& path, const std::string& givenName) {
    const std::string& name = givenName.empty() ? path : givenName;
    std::error_code ignored;
    // Opening a folder fails as if it were a file without permission.
    if (std::filesystem::is_directory(path, ignored))
        return WavOpening::Failed({name, "cannot open the sound file: it is a folder"});
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*file)
        return WavOpening::Failed({name, std::string("cannot open the sound file: ") + std::strerror(errno)});
    return OpenWav(std::move(file), name);
}

}  // namespace player::sound
