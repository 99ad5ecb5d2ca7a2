#include <gtest/gtest.h>

#include "player/FrameWatcher.h"
#include "player/capture/ContactSheet.h"

namespace player {
namespace {

const Pixel kSheetBackground = {32, 32, 32}, kLabel = {230, 230, 230};

int CountPixels(const Image& image, int x0, int y0, int x1, int y1, Pixel colour) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) count += image.PixelAt(x, y) == colour;
    }
    return count;
}

TEST(ContactSheet, LaysFramesOutInAGridWithLabels) {
    // Seven frames as the demo gives, of two sizes: the sheet scales each to the cell width.
    std::vector<SheetFrame> frames;
    for (int i = 0; i < 7; ++i) {
        Pixel colour = {static_cast<uint8_t>(30 * i), static_cast<uint8_t>(200 - 20 * i), 90};
        frames.push_back({i == 3 ? Image(640, 480, colour) : Image(320, 240, colour), "mode " + std::to_string(i)});
    }
    Image sheet = ComposeContactSheet(frames, 4, 160);
    // Cells are 160 x 120 plus an 8-pixel label strip and 4 pixels under the picture; margins of 8.
    const int cellWidth = 160, pictureHeight = 120, cellHeight = 120 + 12, margin = 8;
    ASSERT_EQ(sheet.width, margin + 4 * (cellWidth + margin));
    ASSERT_EQ(sheet.height, margin + 2 * (cellHeight + margin));
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        int left = margin + i % 4 * (cellWidth + margin), top = margin + i / 4 * (cellHeight + margin);
        EXPECT_EQ(CountPixels(sheet, left, top, left + cellWidth, top + pictureHeight, frames[i].frame.PixelAt(0, 0)),
                  cellWidth * pictureHeight);
        int labelTop = top + pictureHeight;
        int lit = CountPixels(sheet, left, labelTop, left + cellWidth, labelTop + cellHeight - pictureHeight, kLabel);
        EXPECT_GT(lit, 20) << "the label is drawn";
        EXPECT_EQ(CountPixels(sheet, left + 60, labelTop, left + cellWidth, labelTop + 12, kLabel), 0)
            << "a short label stays at the left";
    }
    // The eighth cell of the grid is empty.
    int left = margin + 3 * (cellWidth + margin), top = margin + cellHeight + margin;
    EXPECT_EQ(CountPixels(sheet, left, top, left + cellWidth, top + cellHeight, kSheetBackground),
              cellWidth * cellHeight);
}

TEST(ContactSheet, AveragesWhenItScalesDown) {
    // A fine checkerboard of black and white becomes mid grey.
    Image checker(320, 240);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if ((x + y) % 2) std::fill_n(checker.At(x, y), 3, uint8_t{255});
        }
    }
    Image sheet = ComposeContactSheet({{checker, ""}}, 1, 160);
    Pixel middle = sheet.PixelAt(8 + 80, 8 + 60);
    EXPECT_EQ(middle.r, 128);
    EXPECT_EQ(middle.g, 128);
}

TEST(ContactSheet, LongAndUnprintableLabelsStayInTheirCell) {
    std::string label(200, 'W');
    label[5] = '\n';
    label[6] = static_cast<char>(0xE9);
    Image sheet = ComposeContactSheet({{Image(32, 24), label}, {Image(32, 24), "x"}}, 2, 160);
    // The first label is clipped before the second cell begins.
    int gapLeft = 8 + 160, gapTop = 8 + 120;
    EXPECT_EQ(CountPixels(sheet, gapLeft, gapTop, gapLeft + 8, sheet.height, kLabel), 0);
}

// A frame from the middle of each scene, labelled with the moment too, so
// that a scene that comes back (as the demo's blank intro and outro do) is told apart.
TEST(ContactSheet, PicksAFrameOfEachSceneLabelledWithItsMoment) {
    Song song;
    song.tempo = {120, 4};  // 8 rows a second
    auto scene = [&song](int32_t mode, size_t rows) {
        song.rows.push_back(SongRow(16));
        song.rows.back()[0] = mode;
        song.rows.resize(song.rows.size() + rows - 1, SongRow(16));
    };
    scene(0, 80);
    scene(1, 400);
    scene(0, 96);
    scene(0x0A, 8);
    song.tempoChanges = {{480, {60, 4}}};  // the second blank at half the speed
    const std::vector<SheetPick> picks = SheetPicks(song);
    const SheetPick expected[] = {{40, 80, "0:05 Mode 00: blank"},
                                  {280, 480, "0:35 Mode 01: point swarm"},
                                  {528, 576, "1:12 Mode 00: blank"},
                                  {580, 584, "1:25 Mode 0A: blank"}};
    ASSERT_EQ(picks.size(), std::size(expected));
    for (size_t i = 0; i < picks.size(); ++i) {
        EXPECT_EQ(picks[i].fromRow, expected[i].fromRow) << i;
        EXPECT_EQ(picks[i].toRow, expected[i].toRow) << i;
        EXPECT_EQ(picks[i].label, expected[i].label) << i;
    }
}

}  // namespace
}  // namespace player
