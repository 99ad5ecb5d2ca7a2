#include "player/sound/WavReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "player/report/Report.h"

namespace player::sound {
namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;
// The GUID of an extensible format after its first two bytes, which carry the plain format's tag.
constexpr uint8_t kFormatGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// A 32-bit process holds at most this many samples as floats: 512 MB, about
// 25 minutes of stereo at 44.1 kHz.
constexpr uint64_t kMostSamples = uint64_t{128} << 20;

// The samples are decoded this many bytes of the file at a time: a long
// file's bytes are never all in memory beside its samples.
constexpr size_t kBlockBytes = size_t{1} << 20;

uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Dword(const uint8_t* at) { return Word(at) | static_cast<uint32_t>(Word(at + 2)) << 16; }

// Where the reader takes the WAV's bytes from: memory, or a file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // `count` bytes from `at`, which the caller keeps within Size(); false if they cannot be read.
    virtual bool Read(uint64_t at, size_t count, uint8_t* out) = 0;
};

class MemoryBytes : public ByteSource {
public:
    explicit MemoryBytes(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool Read(uint64_t at, size_t count, uint8_t* out) override {
        std::memcpy(out, bytes_.data() + at, count);
        return true;
    }

private:
    const std::vector<uint8_t>& bytes_;
};

class FileBytes : public ByteSource {
public:
    FileBytes(std::ifstream& file, uint64_t size) : file_(file), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t at, size_t count, uint8_t* out) override {
        file_.seekg(static_cast<std::streamoff>(at));
        return static_cast<bool>(file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count)));
    }

private:
    std::ifstream& file_;
    uint64_t size_;
};

struct Format {
    uint16_t tag = 0;  // kPcm or kFloat, an extensible format's too
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;  // of each sample's container
    int blockAlign = 0;
};

class Reader {
public:
    Reader(ByteSource& bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    WavRead Read() {
        uint8_t riff[12];
        if (bytes_.Size() < 12 || !bytes_.Read(0, 12, riff)) return Fail(0, "not a WAV file (no RIFF WAVE header)");
        if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
            return Fail(0, "not a WAV file (no RIFF WAVE header)");
        // The RIFF size is often wrong in files written as a stream; the chunks say where things are.
        uint64_t at = 12;
        uint64_t dataAt = 0, dataBytes = 0;
        bool haveFormat = false, haveData = false;
        uint8_t header[8];
        while (at + 8 <= bytes_.Size() && !(haveFormat && haveData)) {
            if (!bytes_.Read(at, 8, header)) return Fail(at, "the file cannot be read here");
            const char* id = reinterpret_cast<const char*>(header);
            uint64_t size = Dword(header + 4);
            uint64_t body = at + 8;
            uint64_t left = bytes_.Size() - body;
            if (std::memcmp(id, "data", 4) == 0) {
                haveData = true;
                dataAt = body;
                if (size > left) {
                    // A stream's unknown size, or a file cut short: the samples there are.
                    if (size != 0xFFFFFFFF)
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
                if (!ReadFormat(body, size)) return Failure();
                haveFormat = true;
            }
            at = body + size + (size & 1);  // chunks are padded to an even length
        }
        if (!haveFormat) return Fail(at, "no \"fmt \" chunk: the file does not say how its samples are stored");
        if (!haveData) return Fail(at, "no \"data\" chunk: the file holds no samples");
        return Decode(dataAt, dataBytes);
    }

private:
    bool ReadFormat(uint64_t at, uint64_t size) {
        if (size < 16) return Failed(at, "the \"fmt \" chunk is " + std::to_string(size) + " bytes, too short");
        uint8_t fmt[40] = {};  // the extensible format's fields, the longest read
        if (!bytes_.Read(at, static_cast<size_t>(std::min<uint64_t>(size, sizeof fmt)), fmt))
            return Failed(at, "the file cannot be read here");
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

    WavRead Decode(uint64_t at, uint64_t bytes) {
        uint64_t frames = bytes / format_.blockAlign;
        if (frames == 0) return Fail(at, "the \"data\" chunk holds no samples");
        uint64_t samples = static_cast<uint64_t>(frames) * format_.channels;
        if (samples > kMostSamples)
            return Fail(at, "the sound is " + std::to_string(samples / format_.channels / format_.sampleRate / 60) +
                                " minutes long: at most " + std::to_string(kMostSamples >> 20) +
                                "M samples are read (about 25 minutes of stereo at 44.1 kHz)");
        if (bytes % format_.blockAlign != 0 && notes_.empty())
            notes_.push_back(name_ + ": the samples end inside a frame; its bytes are left out");
        Sound sound;
        sound.sampleRate = format_.sampleRate;
        sound.channels = format_.channels;
        try {
            sound.samples.resize(static_cast<size_t>(samples));
        } catch (const std::bad_alloc&) {
            return Fail(at, "not enough memory for " + std::to_string(samples) + " samples");
        }
        const size_t sampleBytes = format_.bits / 8;
        std::vector<uint8_t> block(kBlockBytes / sampleBytes * sampleBytes);
        float* out = sound.samples.data();
        for (size_t done = 0; done < sound.samples.size();) {
            size_t count = std::min(block.size() / sampleBytes, sound.samples.size() - done);
            uint64_t from = at + uint64_t{done} * sampleBytes;
            if (!bytes_.Read(from, count * sampleBytes, block.data()))
                return Fail(from, "the file cannot be read here");
            for (size_t i = 0; i < count; ++i) out[done + i] = Sample(block.data() + i * sampleBytes);
            done += count;
        }
        return WavRead::Read(std::move(sound), std::move(notes_));
    }

    float Sample(const uint8_t* at) const {
        switch (format_.bits) {
            case 8: return (at[0] - 128) / 128.0f;
            case 16: return static_cast<int16_t>(Word(at)) / 32768.0f;
            case 24: return static_cast<int32_t>(uint32_t{at[0]} << 8 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 24) /
                            2147483648.0f;
            default: break;
        }
        if (format_.tag == kPcm) return static_cast<float>(static_cast<int32_t>(Dword(at)) / 2147483648.0);
        float value;
        std::memcpy(&value, at, sizeof value);
        // A NaN would poison every sum after it.
        return std::isnan(value) ? 0.0f : std::fmax(-1.0f, std::fmin(1.0f, value));
    }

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
    WavRead Failure() { return WavRead::Failed(std::move(error_)); }
    WavRead Fail(uint64_t at, const std::string& what) {
        Failed(at, what);
        return Failure();
    }

    ByteSource& bytes_;
    const std::string& name_;
    Format format_;
    std::vector<std::string> notes_;
    ReadError error_;
};

}  // namespace

WavRead ReadWav(const std::vector<uint8_t>& bytes, const std::string& name) {
    MemoryBytes source(bytes);
    return Reader(source, name).Read();
}

WavRead LoadWav(const std::string& path, const std::string& givenName) {
    const std::string& name = givenName.empty() ? path : givenName;
    std::error_code ignored;
    // Opening a folder fails as if it were a file without permission.
    if (std::filesystem::is_directory(path, ignored))
        return WavRead::Failed({name, "cannot open the sound file: it is a folder"});
    std::ifstream file(path, std::ios::binary);
    if (!file) return WavRead::Failed({name, std::string("cannot open the sound file: ") + std::strerror(errno)});
    file.seekg(0, std::ios::end);
    std::streamoff size = file.tellg();
    if (size < 0) return WavRead::Failed({name, "cannot read the sound file"});
    FileBytes source(file, static_cast<uint64_t>(size));
    return Reader(source, name).Read();
}

}  // namespace player::sound
