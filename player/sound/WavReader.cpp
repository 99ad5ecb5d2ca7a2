#include "player/sound/WavReader.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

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

uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Dword(const uint8_t* at) { return Word(at) | static_cast<uint32_t>(Word(at + 2)) << 16; }

struct Format {
    uint16_t tag = 0;  // kPcm or kFloat, an extensible format's too
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;  // of each sample's container
    int blockAlign = 0;
};

class Reader {
public:
    Reader(const std::vector<uint8_t>& bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    WavRead Read() {
        if (bytes_.size() < 12 || std::memcmp(bytes_.data(), "RIFF", 4) != 0 ||
            std::memcmp(bytes_.data() + 8, "WAVE", 4) != 0)
            return Fail(0, "not a WAV file (no RIFF WAVE header)");
        // The RIFF size is often wrong in files written as a stream; the chunks say where things are.
        size_t at = 12;
        size_t dataAt = 0, dataBytes = 0;
        bool haveFormat = false, haveData = false;
        while (at + 8 <= bytes_.size() && !(haveFormat && haveData)) {
            const char* id = reinterpret_cast<const char*>(bytes_.data() + at);
            uint64_t size = Dword(bytes_.data() + at + 4);
            size_t body = at + 8;
            size_t left = bytes_.size() - body;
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
                dataBytes = static_cast<size_t>(size);
            } else if (size > left) {
                return Fail(at, "chunk \"" + Printable(id) + "\" of " + std::to_string(size) +
                                    " bytes runs past the end of the file");
            } else if (std::memcmp(id, "fmt ", 4) == 0) {
                if (haveFormat) return Fail(at, "a second \"fmt \" chunk");
                if (!ReadFormat(body, static_cast<size_t>(size))) return Failure();
                haveFormat = true;
            }
            at = body + static_cast<size_t>(size) + (size & 1);  // chunks are padded to an even length
        }
        if (!haveFormat) return Fail(at, "no \"fmt \" chunk: the file does not say how its samples are stored");
        if (!haveData) return Fail(at, "no \"data\" chunk: the file holds no samples");
        return Decode(dataAt, dataBytes);
    }

private:
    bool ReadFormat(size_t at, size_t size) {
        if (size < 16) return Failed(at, "the \"fmt \" chunk is " + std::to_string(size) + " bytes, too short");
        const uint8_t* fmt = bytes_.data() + at;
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
                                       std::to_string(format_.channels) + " channels of " +
                                       std::to_string(format_.bits) + " bits");
        return true;
    }

    WavRead Decode(size_t at, size_t bytes) {
        size_t frames = bytes / format_.blockAlign;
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
        const uint8_t* in = bytes_.data() + at;
        float* out = sound.samples.data();
        for (size_t i = 0; i < sound.samples.size(); ++i) out[i] = Sample(in + i * (format_.bits / 8));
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
    bool Failed(size_t at, const std::string& what) {
        error_ = {name_ + ": byte " + std::to_string(at), what};
        return false;
    }
    WavRead Failure() { return WavRead::Failed(std::move(error_)); }
    WavRead Fail(size_t at, const std::string& what) {
        Failed(at, what);
        return Failure();
    }

    const std::vector<uint8_t>& bytes_;
    const std::string& name_;
    Format format_;
    std::vector<std::string> notes_;
    ReadError error_;
};

}  // namespace

WavRead ReadWav(const std::vector<uint8_t>& bytes, const std::string& name) { return Reader(bytes, name).Read(); }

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
    file.seekg(0);
    std::vector<uint8_t> bytes;
    try {
        if (static_cast<uint64_t>(size) > SIZE_MAX / 2) throw std::bad_alloc();
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return WavRead::Failed({name, "the sound file is too big to read into memory"});
    }
    if (size < 0 || !file.read(reinterpret_cast<char*>(bytes.data()), size))
        return WavRead::Failed({name, "cannot read the sound file"});
    return ReadWav(bytes, name);
}

}  // namespace player::sound
