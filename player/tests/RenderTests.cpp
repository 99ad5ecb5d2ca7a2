// A render's song time and its frames' way to the writer.
#include <gtest/gtest.h>

#include <atomic>

#include "player/render/FrameWriter.h"
#include "player/render/FrameTime.h"
#include "player/song/Song.h"
#include "player/render/Yuv420.h"
#include "player/stats/ProgressLine.h"

namespace player {
namespace {

TEST(SongTime, AVideoHasEveryFrameThatStartsBeforeItsEnd) {
    struct Case {
        double seconds;
        uint64_t frames;
    };
    for (const Case& c : {Case{100, 5000}, Case{0.5, 25}, Case{0.375, 19}, Case{0.02, 1}, Case{0.021, 2},
                          Case{3 * 0.1, 15}}) {
        EXPECT_EQ(FramesFor(c.seconds), c.frames) << c.seconds;
    }
    EXPECT_EQ(FrameSeconds(25), 0.5);
}

TEST(SongTime, ASongLastsItsRowsAtItsTempo) {
    Song song;
    song.tempo = {126, 4};
    song.rows.resize(504);
    EXPECT_DOUBLE_EQ(SongSeconds(song), 60.0);
    // Once through: up to the loop's end, each row at its own tempo.
    song.tempo = {120, 4};
    song.tempoChanges = {{4, {60, 4}}};
    song.loopStart = 2;
    song.loopEnd = 6;
    EXPECT_DOUBLE_EQ(SongSeconds(song), 4 * 0.125 + 2 * 0.25);
    song.rows.clear();
    EXPECT_EQ(SongSeconds(song), 0);
}

TEST(RenderProgress, ShowsPercentSpeedAndTimeLeft) {
    EXPECT_EQ(FormatRenderProgress(1000, 5000, 5.0), "frame 1000/5000  20%  4.0x real time  20 s left");
    EXPECT_EQ(FormatRenderProgress(0, 5000, 0), "frame 0/5000  0%");
}

TEST(RenderProgress, SaysNothingOfTheSpeedUntilFramesHaveBeenTimedForSeconds) {
    // The first frame set the display up: 0.1x real time and 901 s left, said at once, were far off.
    EXPECT_EQ(FormatRenderProgress(1, 5000, 0.2), "frame 1/5000  0%");
    EXPECT_EQ(FormatRenderProgress(300, 5000, 2.9), "frame 300/5000  6%");
    EXPECT_EQ(FormatRenderProgress(600, 5000, 3.0), "frame 600/5000  12%  4.0x real time  22 s left");
}

TEST(Yuv420, ColoursBecomeTheirBt601LimitedRangeValues) {
    struct Case {
        uint8_t blue, green, red;
        uint8_t y, u, v;
    };
    // The standard's values for black, white and the primaries at full strength, rounded; 8-bit
    // fixed point keeps within one of them.
    for (const Case& c : {Case{0, 0, 0, 16, 128, 128}, Case{255, 255, 255, 235, 128, 128},
                          Case{0, 0, 255, 82, 90, 240}, Case{0, 255, 0, 145, 54, 34}, Case{255, 0, 0, 41, 240, 110}}) {
        std::vector<uint8_t> bgra;
        for (int pixel = 0; pixel < 4; ++pixel) bgra.insert(bgra.end(), {c.blue, c.green, c.red, 0});
        std::vector<uint8_t> i420;
        BgraToI420(bgra.data(), 8, 2, 2, i420);
        std::vector<uint8_t> expected = {c.y, c.y, c.y, c.y, c.u, c.v};
        ASSERT_EQ(i420.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(i420[i], expected[i], 1) << "sample " << i << " of " << int(c.red) << " " << int(c.green)
                                                 << " " << int(c.blue);
    }
}

TEST(Yuv420, EachColourSampleIsOfTheTwoByTwoPixelsItCovers) {
    // 4x2 pixels: the left 2x2 white and black in a checker, the right 2x2 red; the top row first.
    std::vector<uint8_t> bgra = {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0,
                                 0,   0,   0,   0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0};
    std::vector<uint8_t> i420;
    BgraToI420(bgra.data(), 16, 4, 2, i420);
    ASSERT_EQ(i420.size(), I420Bytes(4, 2));
    // Y row by row, then U, then V: grey halfway has no colour difference.
    EXPECT_EQ(i420, (std::vector<uint8_t>{235, 16, 82, 82, 16, 235, 82, 82, 128, 90, 128, 240}));
    // The same picture stored from the bottom, as OpenGL reads it, read from its top row up.
    std::vector<uint8_t> fromBottom(bgra.begin() + 16, bgra.end());
    fromBottom.insert(fromBottom.end(), bgra.begin(), bgra.begin() + 16);
    std::vector<uint8_t> again;
    BgraToI420(fromBottom.data() + 16, -16, 4, 2, again);
    EXPECT_EQ(again, i420);
}

std::vector<uint8_t> Picture(int width, int height) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

// A fill that copies `picture` into the queue's buffer, which must be sized for it.
FrameWriter::Fill FillWith(const std::vector<uint8_t>& picture, bool rowsFromBottom = false) {
    return [&picture, rowsFromBottom](FrameBytes& frame) {
        EXPECT_EQ(frame.bgra.size(), picture.size());
        frame.bgra = picture;
        frame.rowsFromBottom = rowsFromBottom;
        return true;
    };
}

TEST(FrameWriter, WritesEveryFrameInOrderAsItWasRead) {
    std::vector<FrameBytes> written;
    std::vector<uint8_t> picture = Picture(3, 2);
    {
        FrameWriter writer(
            [&](const FrameBytes& frame, std::string&) {
                written.push_back(frame);
                return true;
            },
            2);
        ASSERT_TRUE(writer.Put(0, 3, 2, FillWith(picture)));
        // Rows stored from the bottom, as OpenGL reads them.
        ASSERT_TRUE(writer.Put(1, 3, 2, FillWith(picture, true)));
        for (uint64_t k = 2; k < 50; ++k) ASSERT_TRUE(writer.Put(k, 3, 2, FillWith(picture)));
        // A frame that could not be read is not written; the writing goes on.
        EXPECT_FALSE(writer.Put(50, 3, 2, [](FrameBytes&) { return false; }));
        ASSERT_TRUE(writer.Put(51, 3, 2, FillWith(picture)));
        std::string error;
        EXPECT_TRUE(writer.Finish(error)) << error;
        EXPECT_EQ(writer.Written(), 51u);
    }
    ASSERT_EQ(written.size(), 51u);
    for (uint64_t k = 0; k < 50; ++k) EXPECT_EQ(written[k].number, k);
    EXPECT_EQ(written[50].number, 51u);
    EXPECT_EQ(written[0].bgra, picture);
    EXPECT_EQ(written[0].TopRow(), written[0].bgra.data());
    EXPECT_EQ(written[1].TopRow(), written[1].bgra.data() + 12);
    EXPECT_EQ(written[1].RowStep(), -12);
}

TEST(FrameWriter, AFailedWriteStopsTheRenderWithItsReason) {
    std::atomic<int> calls{0};
    FrameWriter writer(
        [&](const FrameBytes& frame, std::string& error) {
            ++calls;
            if (frame.number < 3) return true;
            error = "disk full";
            return false;
        },
        2);
    std::vector<uint8_t> picture = Picture(2, 2);
    uint64_t put = 0;
    while (put < 100 && writer.Put(put, 2, 2, FillWith(picture))) ++put;
    EXPECT_LT(put, 100u);  // the render learns of the failure while it goes on
    std::string error;
    EXPECT_FALSE(writer.Finish(error));
    EXPECT_EQ(error, "disk full");
    EXPECT_EQ(writer.Written(), 3u);
    EXPECT_EQ(calls, 4);  // nothing written after the failure
}

}  // namespace
}  // namespace player
