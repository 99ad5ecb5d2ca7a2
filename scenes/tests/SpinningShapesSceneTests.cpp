// The spinning triangle and square with a real context: the angles as
// running single-precision sums, the unrotated first frame, and the picture.
#include <gtest/gtest.h>

#include <cmath>

#include "scenes/SpinningShapesScene.h"
#include "testsupport/GlTestContext.h"
#include "testsupport/ScenePicture.h"

struct SpinningShapesScenePeer {
    static float TriangleAngle(const SpinningShapesScene& scene) { return scene.triangleAngle; }
    static float SquareAngle(const SpinningShapesScene& scene) { return scene.squareAngle; }
};

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The model-view matrix left by a frame is the square's: its rotation about
// X shows in the column of Y.
float DrawnSquareSine() {
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    return modelView[6];
}

TEST(SpinningShapesSceneTest, AnglesAreRunningSingleSumsAppliedAfterEachFrame) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    SpinningShapesScene scene;
    SceneState state = StateWithMode(2);
    float triangle = 0;
    float square = 0;
    // 1900 frames take the triangle past 360 degrees: nothing wraps.
    for (int frame = 0; frame < 1900; ++frame) {
        ASSERT_EQ(SpinningShapesScenePeer::TriangleAngle(scene), triangle) << "frame " << frame;
        ASSERT_EQ(SpinningShapesScenePeer::SquareAngle(scene), square) << "frame " << frame;
        ASSERT_TRUE(scene.Render(state));
        if (frame < 2) {
            // The first frame is unrotated, the second turned by one step.
            EXPECT_NEAR(DrawnSquareSine(), std::sin(square * kRadiansPerDegree), 1e-7) << "frame " << frame;
        }
        triangle = triangle + 0.2f;
        square = square - 0.15f;
    }
    EXPECT_GT(SpinningShapesScenePeer::TriangleAngle(scene), 360.0f);
    EXPECT_LT(SpinningShapesScenePeer::SquareAngle(scene), -270.0f);
}

TEST(SpinningShapesSceneTest, TriangleLeftOfCentreAndPaleBlueSquareRightOfIt) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    SpinningShapesScene scene;
    SceneState state = StateWithMode(2);
    state.green = 64;
    // Nothing but the background colour reaches the picture.
    state.param1 = state.param2 = state.param3 = state.param4 = 65534;
    state.param5 = state.param8 = 254;
    state.trigger1 = state.trigger4 = 1;
    ASSERT_TRUE(scene.Render(state));
    gl.Finish();

    // The triangle's centre blends its three corner colours; x = -1.5.
    const Rgb triangle = PixelAtScenePoint(gl, -1.5, -1.0 / 3.0);
    EXPECT_NEAR(triangle.r, 85, 6);
    EXPECT_NEAR(triangle.g, 85, 6);
    EXPECT_NEAR(triangle.b, 85, 6);
    // Near each corner, mostly that corner's colour.
    const Rgb top = PixelAtScenePoint(gl, -1.5, 0.8);
    EXPECT_GT(top.r, 200);
    const Rgb left = PixelAtScenePoint(gl, -2.3, -0.9);
    EXPECT_GT(left.g, 200);
    const Rgb right = PixelAtScenePoint(gl, -0.7, -0.9);
    EXPECT_GT(right.b, 200);

    for (double x : {0.6, 1.5, 2.4}) {
        for (double y : {-0.9, 0.0, 0.9}) {
            const Rgb square = PixelAtScenePoint(gl, x, y);
            EXPECT_NEAR(square.r, 128, 1) << x << ", " << y;
            EXPECT_NEAR(square.g, 128, 1) << x << ", " << y;
            EXPECT_EQ(square.b, 255) << x << ", " << y;
        }
    }
    // Between the shapes and above them: the background.
    struct Place {
        double x, y;
    };
    for (Place place : {Place{0.0, 0.0}, Place{-1.5, 1.2}, Place{1.5, 1.2}}) {
        const Rgb gap = PixelAtScenePoint(gl, place.x, place.y);
        EXPECT_EQ(gap.r, 0);
        EXPECT_EQ(gap.g, 64);
        EXPECT_EQ(gap.b, 0);
    }
}

}  // namespace
