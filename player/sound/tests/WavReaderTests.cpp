// The WAV reader: every format it takes read back to the samples written,
// around the chunks real files carry, from memory and from a file; every
// fault refused with its byte; a file cut inside its samples read as far as
// it goes; a float file of 512 MB read to its last frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "player/sound/WavReader.h"
#include "testsupport/SoundInMemory.h"
#include "testsupport/WavMaker.h"

namespace {

using namespace player::sound;
using namespace player::sound::testing;

// A ramp over the whole range, different in every channel.
std::vector<float> Ramp(int channels, int frames) {
    // The samples are interleaved, frame by frame. Each channel is a sine shifted by one radian
    // from the one before and 0.1 lower in peak: channel 0 reaches 0.9, channel 7 only 0.2.
    // Swapped channels therefore show as wrong values, and nothing reaches the limits where
    // clamping would hide an error.
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) samples.push_back(std::sin(0.37f * f + c) * (0.9f - 0.1f * c));
    return samples;
}

// One row of the format table. `name` becomes both the test's name, where GoogleTest takes only
// letters, digits and underscores, and part of the scratch file's name, so it must be unique.
struct FormatCase {
    const char* name;
    WavLayout layout;
    float tolerance;  // two of the format's quantisation steps
};

class WavFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WavFormats, ReadBackAsWritten) {
    const FormatCase& format = GetParam();
    WavLayout layout = format.layout;
    // The extra chunks move the format and the samples away from the offsets of a plain file, so a
    // reader that counted on fixed places would fail here.
    layout.before = {RealFileChunks()[0]};
    layout.between = {RealFileChunks()[1], RealFileChunks()[3]};
    layout.after = {RealFileChunks()[2]};
    const std::vector<float> samples = Ramp(layout.channels, 300);
    const std::vector<uint8_t> bytes = MakeWav(layout, samples);
    const std::string file = std::string("wav-reader-test-") + format.name + ".wav";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before `LoadWav` opens it below.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Both reads are made before the first check, and the same expectations then hold for each, so
    // memory and file cannot drift apart.
    for (WavRead read : {ReadWav(bytes, "made.wav"), LoadWav(file)}) {
        ASSERT_TRUE(read.Ok()) << read.ErrorText();
        EXPECT_TRUE(read.notes.empty());
        const Sound& sound = *read.value;
        EXPECT_EQ(sound.sampleRate, layout.sampleRate);
        EXPECT_EQ(sound.channels, layout.channels);
        ASSERT_EQ(sound.samples.size(), samples.size());
        // An assertion, so that a wrong decoder stops at its first bad sample instead of reporting
        // up to 2400 of them (300 frames of eight channels).
        for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(sound.samples[i], samples[i], format.tolerance) << i;
        EXPECT_DOUBLE_EQ(sound.Seconds(), 300.0 / layout.sampleRate);
    }
    std::filesystem::remove(file);
}

// Fills in only what the format table varies; the chunk lists stay as `WavLayout` has them.
// `format` is 1 in the PCM rows and 3 in the float rows, with or without `extensible`.
WavLayout Layout(int format, bool extensible, int channels, int rate, int bits) {
    WavLayout layout;
    layout.format = format;
    layout.extensible = extensible;
    layout.channels = channels;
    layout.sampleRate = rate;
    layout.bits = bits;
    return layout;
}

// For 8 bits a step is 1/128, so two are 1/64; for 16 bits two steps of 1/32768 are 1/16384. At 32
// bits the float that holds the sample is the coarser side: just below 1 its values lie about 6e-8
// apart, hence 1e-7. Float files have a tolerance of 0 and must come back exactly equal.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, WavFormats,
    ::testing::Values(FormatCase{"pcm8_mono_8k", Layout(1, false, 1, 8000, 8), 1.0f / 64},
                      FormatCase{"pcm16_stereo_44k", Layout(1, false, 2, 44100, 16), 1.0f / 16384},
                      FormatCase{"pcm24_six_96k", Layout(1, false, 6, 96000, 24), 1e-6f},
                      FormatCase{"pcm32_stereo_48k", Layout(1, false, 2, 48000, 32), 1e-7f},
                      FormatCase{"float_mono_192k", Layout(3, false, 1, 192000, 32), 0},
                      FormatCase{"extensible_pcm24_eight_48k", Layout(1, true, 8, 48000, 24), 1e-6f},
                      FormatCase{"extensible_float_stereo_44k", Layout(3, true, 2, 44100, 32), 0}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Offsets in a plain 16-bit file made by MakeWav without extra chunks.
constexpr size_t kFormatBody = 20, kDataHeader = 36;

// Writes the low 16 bits, low byte first as WAV stores them, and drops the rest of `value`. It
// overwrites in place, so `at + 1` must already lie inside `bytes`.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
// The low word goes first: 7999, or 0x1F3F, becomes the bytes 3F 1F 00 00.
void PutDword(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    PutWord(bytes, at, value & 0xFFFF);
    PutWord(bytes, at + 2, value >> 16);
}

// `damage` gets a whole valid file and may patch, resize or replace it. `where` must match
// exactly, while `says` need only occur in the message.
struct RefusalCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* where;  // after "bad.wav: "
    const char* says;   // part of the message
};

class WavRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(WavRefusals, RefusedNamingTheByte) {
    const RefusalCase& refusal = GetParam();
    // One channel of 100 samples at 16 bits: 44 bytes of headers and 200 of samples, 244 in all.
    std::vector<uint8_t> bytes = MakeWav(WavLayout(), Ramp(1, 100));
    refusal.damage(bytes);
    WavRead read = ReadWav(bytes, "bad.wav");
    ASSERT_FALSE(read.Ok());
    // One fault gives one error, with no others following from it; this also guards `errors[0]`
    // below.
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_EQ(read.errors[0].where, std::string("bad.wav: ") + refusal.where);
    EXPECT_NE(read.errors[0].message.find(refusal.says), std::string::npos) << read.errors[0].message;
}

// A fault of a whole chunk is placed at the chunk's header (byte 12 for the format), a fault of a
// field at that field (byte 22 for the channels, 20 + 2). A chunk that is missing is reported
// where the search ended: byte 12 of a 12-byte file, byte 244 of the full one.
INSTANTIATE_TEST_SUITE_P(
    EveryFault, WavRefusals,
    ::testing::Values(
        RefusalCase{"empty", [](auto& b) { b.clear(); }, "byte 0", "not a WAV file"},
        RefusalCase{"not_riff", [](auto& b) { std::memcpy(b.data(), "RIFX", 4); }, "byte 0", "not a WAV file"},
        RefusalCase{"not_wave", [](auto& b) { std::memcpy(b.data() + 8, "AVI ", 4); }, "byte 0", "not a WAV file"},
        RefusalCase{"header_only", [](auto& b) { b.resize(12); }, "byte 12", "no \"fmt \" chunk"},
        RefusalCase{"cut_in_fmt", [](auto& b) { b.resize(30); }, "byte 12", "runs past the end"},
        RefusalCase{"huge_chunk", [](auto& b) { PutDword(b, 16, 0x7FFFFFF0); }, "byte 12", "runs past the end"},
        RefusalCase{"short_fmt", [](auto& b) { PutDword(b, 16, 14); }, "byte 20", "too short"},
        RefusalCase{"adpcm", [](auto& b) { PutWord(b, kFormatBody, 2); }, "byte 20", "format 2"},
        RefusalCase{"no_channels", [](auto& b) { PutWord(b, kFormatBody + 2, 0); }, "byte 22", "0 channels"},
        RefusalCase{"nine_channels", [](auto& b) { PutWord(b, kFormatBody + 2, 9); }, "byte 22", "9 channels"},
        RefusalCase{"slow_rate", [](auto& b) { PutDword(b, kFormatBody + 4, 7999); }, "byte 24", "7999 samples"},
        RefusalCase{"fast_rate", [](auto& b) { PutDword(b, kFormatBody + 4, 192001); }, "byte 24", "192001"},
        RefusalCase{"twelve_bits", [](auto& b) { PutWord(b, kFormatBody + 14, 12); }, "byte 34", "12-bit PCM"},
        RefusalCase{"double_float",
                    [](auto& b) {
                        // The frame size still says 2 bytes, which does not fit 64 bits either.
                        // Byte 34 is expected, not 32, so the bit depth has to be checked before
                        // the frame size.
                        PutWord(b, kFormatBody, 3);
                        PutWord(b, kFormatBody + 14, 64);
                    },
                    "byte 34", "64-bit float"},
        RefusalCase{"wrong_frame", [](auto& b) { PutWord(b, kFormatBody + 12, 3); }, "byte 32",
                    "a frame of 3 bytes for 1 channel of 16 bits"},
        RefusalCase{"no_data", [](auto& b) { std::memcpy(b.data() + kDataHeader, "dada", 4); }, "byte 244",
                    "no \"data\""},
        RefusalCase{"empty_data",
                    [](auto& b) {
                        // Both steps are needed: with the samples gone but 200 bytes still stated,
                        // this would be a file cut short, not an empty one.
                        b.resize(kDataHeader + 8);
                        PutDword(b, kDataHeader + 4, 0);
                    },
                    "byte 44", "holds no samples"},
        RefusalCase{"two_fmt",
                    [](auto& b) {
                        // Copied out first, because a vector may not insert a range of its own
                        // elements. The 24 bytes, header and body, land at byte 36, where the data
                        // chunk was.
                        std::vector<uint8_t> again(b.begin() + 12, b.begin() + kDataHeader);
                        b.insert(b.begin() + kDataHeader, again.begin(), again.end());
                    },
                    "byte 36", "a second \"fmt \""},
        RefusalCase{"odd_guid",
                    [](auto& b) {
                        // A plain format chunk has no sub-format, so the file is made anew. The
                        // sub-format starts 24 bytes into the body, at byte 44. The flipped byte
                        // is its seventh, which leaves the format code in its first two bytes
                        // intact: the code alone must not be enough.
                        WavLayout layout;
                        layout.extensible = true;
                        b = MakeWav(layout, Ramp(1, 10));
                        b[kFormatBody + 30] ^= 0xFF;
                    },
                    "byte 44", "sub-format other than PCM or float"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(WavReader, FileCutInsideItsSamplesGivesTheSamplesThereWithANote) {
    const std::vector<float> samples = Ramp(2, 100);
    std::vector<uint8_t> bytes = MakeWav(Layout(1, false, 2, 22050, 16), samples);
    bytes.resize(bytes.size() - 41);  // 10 frames and a byte of the next gone
    WavRead read = ReadWav(bytes, "cut.wav");
    ASSERT_TRUE(read.Ok()) << read.ErrorText();
    // Of 400 bytes 359 are left: 89 whole frames of 4 bytes, and 3 bytes that make no frame and
    // are dropped.
    ASSERT_EQ(read.value->samples.size(), 2u * 89);
    EXPECT_NEAR(read.value->samples.back(), samples[2 * 89 - 1], 1e-4);
    ASSERT_EQ(read.notes.size(), 1u);
    EXPECT_EQ(read.notes[0], "cut.wav: the file ends inside its samples: 359 of 400 bytes are there");
}

TEST(WavReader, StreamedFileWithoutSizesIsReadToItsEnd) {
    std::vector<uint8_t> bytes = MakeWav(WavLayout(), Ramp(1, 50));
    // The largest value in both size fields stands for a length unknown when the header was
    // written. The samples then run to the end of the file, and unlike the cut file above this
    // earns no note.
    PutDword(bytes, 4, 0xFFFFFFFF);
    PutDword(bytes, kDataHeader + 4, 0xFFFFFFFF);
    WavRead read = ReadWav(bytes, "stream.wav");
    ASSERT_TRUE(read.Ok()) << read.ErrorText();
    EXPECT_EQ(read.value->samples.size(), 50u);
    EXPECT_TRUE(read.notes.empty());
}

TEST(WavReader, FloatOutsideTheRangeIsClampedAndNotANumberIsSilence) {
    std::vector<uint8_t> bytes = MakeWav(Layout(3, false, 1, 8000, 32), {0.5f, 0.5f, 0.5f});
    const float odd[3] = {4.0f, -INFINITY, NAN};
    // Patched straight over the three samples at byte 44, so the reader meets exactly these bits.
    std::memcpy(bytes.data() + kDataHeader + 8, odd, sizeof odd);
    WavRead read = ReadWav(bytes, "odd.wav");
    ASSERT_TRUE(read.Ok()) << read.ErrorText();
    // NaN compares false with both limits, so clamping alone would let it through. It also never
    // equals itself, so this comparison fails if one is left.
    EXPECT_EQ(read.value->samples, (std::vector<float>{1.0f, -1.0f, 0.0f}));
}

// 128M samples, 512 MB of float stereo, 25 minutes at 44.1 kHz (once the
// longest the reader took, held whole): read to its last frame a block at a
// time, never more of it in memory than a block. The file is sparse:
// silence, but for the last frame.
TEST(WavReader, AFloatFileOfTheOldLimitIsReadToItsLastFrame) {
    const std::string file = "wav-reader-test-longest.wav";
    const uint64_t samples = uint64_t{128} << 20;
    // The two samples given here are the file's last frame; only the 44 bytes before them are
    // written at the start.
    std::vector<uint8_t> header = MakeWav(Layout(3, false, 2, 44100, 32), {0.25f, -0.5f});
    // The RIFF size leaves out its own first 8 bytes: 36 of headers and 536,870,912 of samples,
    // which still fits 32 bits.
    PutDword(header, 4, static_cast<uint32_t>(kDataHeader + samples * 4));
    PutDword(header, kDataHeader + 4, static_cast<uint32_t>(samples * 4));
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), kDataHeader + 8);
        // Two samples short of the end, so the last frame exactly completes the stated size; the
        // gap skipped reads as zeros.
        out.seekp(static_cast<std::streamoff>(kDataHeader + 8 + (samples - 2) * 4));
        out.write(reinterpret_cast<const char*>(header.data()) + kDataHeader + 8, 8);
    }
    {
        WavOpening opened = OpenWav(file);
        ASSERT_TRUE(opened.Ok()) << opened.ErrorText();
        SoundStream& sound = **opened.value;
        ASSERT_EQ(sound.Frames(), samples / 2);
        std::vector<float> block(2 * 65536);
        uint64_t frames = 0;
        float first = 1, last[2] = {0, 0};
        // The loop ends on a read of 0 frames. `frames` grows after the body, so it is 0 only
        // during the first block.
        for (size_t got; (got = sound.Read(block.data(), 65536)) > 0; frames += got) {
            if (frames == 0) first = block[0];
            // Taken by `got`, not by the block's size, since a read may give fewer frames than
            // asked. Each block overwrites `last`, so the file's final frame is what remains.
            std::copy(block.begin() + 2 * (got - 1), block.begin() + 2 * got, last);
        }
        EXPECT_EQ(frames, samples / 2);
        EXPECT_EQ(first, 0.0f);
        EXPECT_EQ(last[0], 0.25f);
        EXPECT_EQ(last[1], -0.5f);
    }
    std::filesystem::remove(file);
}

// A file that cannot be opened says why, as a song that cannot be read does.
TEST(WavReader, UnopenableFileIsAnErrorNamingItAndWhy) {
    const std::filesystem::path folder = "wav-reader-test-folder";
    // Does nothing if the folder is already there from an earlier run.
    std::filesystem::create_directory(folder);
    const std::pair<const char*, const char*> cases[] = {
        {"no-such-sound.wav", "no-such-sound.wav: cannot open the sound file: No such file or directory"},
        {"wav-reader-test-folder", "wav-reader-test-folder: cannot open the sound file: it is a folder"},
    };
    // The whole text is compared, with no byte named, since nothing was read. The folder needs a
    // reason of its own: POSIX systems let a folder be opened for reading and fail only at the
    // read.
    for (const auto& [path, message] : cases) {
        WavRead read = LoadWav(path);
        ASSERT_FALSE(read.Ok()) << path;
        EXPECT_EQ(read.ErrorText(), message);
    }
    std::filesystem::remove(folder);
}

}  // namespace
