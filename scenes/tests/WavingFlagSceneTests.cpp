// The waving flag with a real context: the grid's construction with its
// precisions, the wave's shifts by drawn frame, the turns, standing still
// without the bitmap, and filled back faces against outlined front faces.
// What it shares with the other textured scenes is in TexturedSceneTests.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "scenes/WavingFlagScene.h"
#include "testsupport/BitmapFixtures.h"
#include "testsupport/GlTestContext.h"

struct WavingFlagScenePeer {
    using GridPoint = WavingFlagScene::GridPoint;
    static const GridPoint& Point(const WavingFlagScene& scene, int i, int j) { return scene.grid[i][j]; }
    static int32_t ShiftCounter(const WavingFlagScene& scene) { return scene.shiftCounter; }
    static float AngleX(const WavingFlagScene& scene) { return scene.angleX; }
    static float AngleY(const WavingFlagScene& scene) { return scene.angleY; }
    static float AngleZ(const WavingFlagScene& scene) { return scene.angleZ; }
    static void TurnAboutY(WavingFlagScene& scene, float degrees) { scene.angleY = degrees; }
};

namespace {

using Peer = WavingFlagScenePeer;
constexpr int kPoints = WavingFlagScene::kGridPoints;
const Rgb kBackground{0, 0, 60};

SceneState FlagState(uint8_t param5 = 0, uint8_t param6 = 0, uint8_t param7 = 0) {
    SceneState state = StateWithMode(6);
    state.param5 = param5;
    state.param6 = param6;
    state.param7 = param7;
    state.blue = kBackground.b;
    state.param1 = 30000;  // not read by this scene
    return state;
}

// Column i's height at construction: the sine of 8 i degrees, its argument
// built in double from the single-precision 0.2 and 1/360.
float ConstructedHeight(int i) {
    return static_cast<float>(std::sin(i * double{0.2f} * 40 * double{1.0f / 360.0f} * 6.283185308));
}

// True when every height is column (i + shifts) mod 45 of construction.
bool WaveIsShiftedBy(const WavingFlagScene& scene, int shifts) {
    for (int i = 0; i < kPoints; ++i) {
        for (int j = 0; j < kPoints; ++j) {
            if (Peer::Point(scene, i, j).z != ConstructedHeight((i + shifts) % kPoints)) return false;
        }
    }
    return true;
}

class WavingFlagSceneTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.Ok()); }
    GlTestContext gl{320, 240};
};

TEST_F(WavingFlagSceneTest, GridRunsFromMinus4Point5To4Point3WithOneSinePeriod) {
    WavingFlagScene scene;
    for (int i = 0; i < kPoints; ++i) {
        for (int j = 0; j < kPoints; ++j) {
            const Peer::GridPoint& point = Peer::Point(scene, i, j);
            ASSERT_EQ(point.x, static_cast<float>(i * double{0.2f} - 4.5)) << i << ", " << j;
            ASSERT_EQ(point.y, static_cast<float>(j * double{0.2f} - 4.5)) << i << ", " << j;
        }
    }
    EXPECT_TRUE(WaveIsShiftedBy(scene, 0));
    EXPECT_EQ(Peer::Point(scene, 0, 0).z, 0.0f);
    EXPECT_NEAR(Peer::Point(scene, 11, 7).z, 0.99939, 1e-5);
    EXPECT_NEAR(Peer::Point(scene, 44, 44).z, -0.13917, 1e-5);
    EXPECT_NEAR(Peer::Point(scene, 44, 0).x, 4.3, 1e-6);
}

TEST_F(WavingFlagSceneTest, WaveMovesOneColumnAfterTheThirdFrameAndEverySecondFrameAfter) {
    WavingFlagScene scene;
    // The shift of the wave each drawn frame shows: the one the frames before
    // it left, or -1 when the heights are no shift of construction at all.
    std::vector<int> shown(94, -1);
    for (int frame = 1; frame <= 93; ++frame) {
        for (int shifts = 0; shifts < kPoints && shown[frame] < 0; ++shifts) {
            if (WaveIsShiftedBy(scene, shifts)) shown[frame] = shifts;
        }
        ASSERT_TRUE(scene.Render(FlagState()));
    }
    const std::pair<int, int> expected[] = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 2}, {7, 2},
                                            {90, 44}, {91, 44}, {92, 0}, {93, 0}};
    for (const auto& [frame, shifts] : expected) EXPECT_EQ(shown[frame], shifts) << "frame " << frame;
    EXPECT_EQ(Peer::AngleX(scene), 0.0f);  // parameters at 0: no turn
}

TEST_F(WavingFlagSceneTest, StandsStillWithoutItsBitmapThenShowsItsFilledBackFaceTextured) {
    TemporaryWorkingDirectory directory;
    WavingFlagScene scene;
    const SceneState turning = FlagState(254, 127, 1);
    for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(scene.Render(turning));
    EXPECT_EQ(Peer::ShiftCounter(scene), 0);  // missing frames neither count nor turn
    EXPECT_EQ(Peer::AngleX(scene), 0.0f);
    EXPECT_TRUE(WaveIsShiftedBy(scene, 0));

    // In place mid-run: the next frame loads it and draws the sheet at angles
    // 0, s along X and t along Y, then turns by param / 255 degrees.
    WriteQuadrantBitmap(kFlagBitmapPath);
    ASSERT_TRUE(scene.Render(turning));
    gl.Finish();
    const int x = gl.Width() / 2, y = gl.Height() / 2;
    ExpectPixel(gl, x - 50, y - 45, kLowerLeft);
    ExpectPixel(gl, x + 50, y - 45, kLowerRight);
    ExpectPixel(gl, x - 50, y + 45, kUpperLeft);
    ExpectPixel(gl, x + 50, y + 45, kUpperRight);
    ExpectPixel(gl, 5, 5, kBackground, 0);
    EXPECT_EQ(Peer::ShiftCounter(scene), 1);
    const double perUnit = double{1.0f / 255.0f};
    EXPECT_EQ(Peer::AngleX(scene), static_cast<float>(254 * perUnit));
    EXPECT_EQ(Peer::AngleY(scene), static_cast<float>(127 * perUnit));
    EXPECT_EQ(Peer::AngleZ(scene), static_cast<float>(1 * perUnit));
    ASSERT_TRUE(scene.Render(turning));
    EXPECT_EQ(Peer::AngleX(scene), static_cast<float>(double{static_cast<float>(254 * perUnit)} + 254 * perUnit));
}

TEST_F(WavingFlagSceneTest, FrontFacesAreDrawnAsLines) {
    TemporaryWorkingDirectory directory;
    WriteQuadrantBitmap(kFlagBitmapPath);
    WavingFlagScene scene;
    // The share of the sheet's middle that the texture covers.
    auto coveredShare = [&] {
        gl.Finish();
        int covered = 0, all = 0;
        for (int y = gl.Height() / 2 - 40; y < gl.Height() / 2 + 40; ++y) {
            for (int x = gl.Width() / 2 - 40; x < gl.Width() / 2 + 40; ++x, ++all) {
                if (!SameColour(gl.PixelAt(x, y), kBackground, 4)) ++covered;
            }
        }
        return static_cast<double>(covered) / all;
    };
    ASSERT_TRUE(scene.Render(FlagState()));
    EXPECT_GT(coveredShare(), 0.99);  // the back face, filled
    Peer::TurnAboutY(scene, 180);
    ASSERT_TRUE(scene.Render(FlagState()));
    const double lines = coveredShare();
    EXPECT_GT(lines, 0.1);  // the front face, outlined
    EXPECT_LT(lines, 0.7);
}

}  // namespace
