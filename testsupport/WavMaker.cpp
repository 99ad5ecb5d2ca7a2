/*
 * Builds a WAV file in memory from the inside out. MakeWav first encodes the format fields and the
 * samples, then joins them with the extra chunks into a body, and only then writes the outer
 * header, because its sizes depend on the finished body. PutLittle and PutChunk do the byte order
 * and the padding throughout.
 */
#include "testsupport/WavMaker.h"

#include <cmath>
#include <cstring>

namespace player::sound::testing {
namespace {

// Lowest byte first; bytes above `size` are dropped, so a negative sample cast to unsigned keeps
// its two's complement form in 2 or 3 bytes.
void PutLittle(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The stated size leaves out the padding byte: a body of 3 bytes states 3 and takes 4. `id` must
// have four characters, which is not checked.
void PutChunk(std::vector<uint8_t>& bytes, const std::string& id, const std::vector<uint8_t>& body) {
    bytes.insert(bytes.end(), id.begin(), id.end());
    PutLittle(bytes, static_cast<uint32_t>(body.size()), 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (body.size() % 2) bytes.push_back(0);
}

}  // namespace

std::vector<uint8_t> MakeWav(const WavLayout& layout, const std::vector<float>& samples) {
    int bytesPerSample = layout.bits / 8;
    std::vector<uint8_t> fmt;
    // The extensible form puts 0xFFFE here and moves the real format to the start of the GUID
    // below.
    PutLittle(fmt, layout.extensible ? 0xFFFE : layout.format, 2);
    PutLittle(fmt, layout.channels, 2);
    PutLittle(fmt, layout.sampleRate, 4);
    PutLittle(fmt, layout.sampleRate * layout.channels * bytesPerSample, 4);
    PutLittle(fmt, layout.channels * bytesPerSample, 2);
    PutLittle(fmt, layout.bits, 2);
    if (layout.extensible) {
        PutLittle(fmt, 22, 2);
        PutLittle(fmt, layout.bits, 2);                         // valid bits
        // One bit set per channel: 2 channels give 3.
        PutLittle(fmt, (1u << layout.channels) - 1, 4);         // channel mask
        const uint8_t guidTail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        PutLittle(fmt, layout.format, 2);
        fmt.insert(fmt.end(), guidTail, guidTail + 14);
    }
    std::vector<uint8_t> data;
    for (float sample : samples) {
        double clamped = std::fmax(-1.0, std::fmin(1.0, sample));
        // Floats take 4 bytes whatever `bits` says, so `bits` must be 32 for the header to agree.
        if (layout.format == 3) {
            uint32_t word;
            float value = static_cast<float>(clamped);
            std::memcpy(&word, &value, 4);
            PutLittle(data, word, 4);
        } else if (layout.bits == 8) {
            // 8-bit samples are unsigned around 128: -1 becomes 1, 0 becomes 128 and 1 becomes
            // 255.
            data.push_back(static_cast<uint8_t>(std::lround(clamped * 127) + 128));
        } else {
            // Full scale is the largest positive value, 32767 for 16 bits, so 1 does not overflow
            // and -1 becomes -32767.
            double scale = std::ldexp(1.0, layout.bits - 1) - 1;
            PutLittle(data, static_cast<uint32_t>(static_cast<int32_t>(std::llround(clamped * scale))), bytesPerSample);
        }
    }
    const uint64_t dataBytes = layout.statedDataBytes ? layout.statedDataBytes : data.size();
    std::vector<uint8_t> body;
    for (const auto& [id, chunk] : layout.before) PutChunk(body, id, chunk);
    PutChunk(body, "fmt ", fmt);
    for (const auto& [id, chunk] : layout.between) PutChunk(body, id, chunk);
    // Written without PutChunk because the stated size may differ from the bytes that follow.
    body.insert(body.end(), {'d', 'a', 't', 'a'});
    PutLittle(body, layout.rf64 ? 0xFFFFFFFF : static_cast<uint32_t>(dataBytes), 4);
    body.insert(body.end(), data.begin(), data.end());
    if (data.size() % 2) body.push_back(0);
    for (const auto& [id, chunk] : layout.after) PutChunk(body, id, chunk);
    // RF64 puts its sizes in a "ds64" chunk first: the RIFF's, the data's and the frames', 64 bits each.
    const size_t ds64Bytes = layout.rf64 ? 8 + 28 : 0;
    // Everything after the first 8 bytes of the file, plus data stated but not present. Three
    // 16-bit mono samples without extra chunks: 4 for "WAVE", 24 for "fmt " and 14 for "data" make
    // 42, in a file of 50 bytes.
    const uint64_t riffBytes = 4 + ds64Bytes + body.size() + (dataBytes - data.size());
    const char* riff = layout.rf64 ? "RF64" : "RIFF";
    std::vector<uint8_t> file(riff, riff + 4);
    PutLittle(file, layout.rf64 ? 0xFFFFFFFF : static_cast<uint32_t>(riffBytes), 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E'});
    if (layout.rf64) {
        std::vector<uint8_t> ds64;
        // Each 64-bit size goes out as two 32-bit halves, low half first.
        for (uint64_t size : {riffBytes, dataBytes, dataBytes / (layout.channels * bytesPerSample)}) {
            PutLittle(ds64, static_cast<uint32_t>(size), 4);
            PutLittle(ds64, static_cast<uint32_t>(size >> 32), 4);
        }
        PutLittle(ds64, 0, 4);  // no table of other chunks' sizes
        PutChunk(file, "ds64", ds64);
    }
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> RealFileChunks() {
    // The inner size 6 counts the text with its closing zero, and has to change with it.
    std::vector<uint8_t> list = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 6, 0, 0, 0, 'L', 'a', 'v', 'f', '5', 0};
    std::vector<uint8_t> fact = {0x10, 0x27, 0, 0};
    std::vector<uint8_t> cue = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'd', 'a',
                                't', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> odd = {'x', 'y', 'z'};  // an odd length: a padding byte follows
    return {{"LIST", list}, {"fact", fact}, {"cue ", cue}, {"junk", odd}};
}

}  // namespace player::sound::testing
