// The textured cube with a real context: no turning until its bitmap can be
// loaded, the first drawn frame at angles 0, the steps after it, and where the
// texture lands on the front face. What it shares with the other textured
// scenes is in TexturedSceneTests.cpp.
#include <gtest/gtest.h>

#include "scenes/TexturedCubeScene.h"
#include "testsupport/BitmapFixtures.h"
#include "testsupport/GlTestContext.h"

struct TexturedCubeScenePeer {
    static float AngleX(const TexturedCubeScene& scene) { return scene.angleX; }
    static float AngleY(const TexturedCubeScene& scene) { return scene.angleY; }
    static float AngleZ(const TexturedCubeScene& scene) { return scene.angleZ; }
};

namespace {

using Peer = TexturedCubeScenePeer;

const Rgb kBackground{10, 20, 30};

SceneState CubeState() {
    SceneState state = StateWithMode(4);
    state.red = kBackground.r;
    state.green = kBackground.g;
    state.blue = kBackground.b;
    state.param1 = 40000;  // nothing but the colour is read
    state.param5 = 200;
    state.trigger1 = 1;
    return state;
}

TEST(TexturedCubeSceneTest, StandsStillWithoutItsBitmapThenDrawsTheFirstFrameAtAnglesZero) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    TemporaryWorkingDirectory directory;  // no bitmap here yet
    const int centreX = gl.Width() / 2, centreY = gl.Height() / 2;
    TexturedCubeScene scene;
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(scene.Render(CubeState()));
    EXPECT_EQ(Peer::AngleX(scene), 0.0f);
    EXPECT_EQ(Peer::AngleY(scene), 0.0f);
    EXPECT_EQ(Peer::AngleZ(scene), 0.0f);

    // In place mid-run: the next frame loads it and shows the front face
    // square on, s to the right and t upwards.
    WriteQuadrantBitmap(kCubeBitmapPath);
    EXPECT_TRUE(scene.Render(CubeState()));
    gl.Finish();
    // At distance 4 the face spans 36 pixels either side of the centre.
    ExpectPixel(gl, centreX - 18, centreY - 18, kLowerLeft);
    ExpectPixel(gl, centreX + 18, centreY - 18, kLowerRight);
    ExpectPixel(gl, centreX - 18, centreY + 18, kUpperLeft);
    ExpectPixel(gl, centreX + 18, centreY + 18, kUpperRight);
    ExpectPixel(gl, centreX - 45, centreY, kBackground, 0);
    ExpectPixel(gl, centreX, centreY + 45, kBackground, 0);

    // Each drawn frame adds 0.3, 0.2 and 0.4 degrees as running single sums.
    float x = 0.3f, y = 0.2f, z = 0.4f;
    for (int frame = 2; frame <= 1000; ++frame) {
        ASSERT_TRUE(scene.Render(CubeState()));
        x += 0.3f;
        y += 0.2f;
        z += 0.4f;
    }
    EXPECT_EQ(Peer::AngleX(scene), x);
    EXPECT_EQ(Peer::AngleY(scene), y);
    EXPECT_EQ(Peer::AngleZ(scene), z);
    EXPECT_NE(Peer::AngleX(scene), 300.0f);  // not a product: the sum's own rounding
}

}  // namespace
