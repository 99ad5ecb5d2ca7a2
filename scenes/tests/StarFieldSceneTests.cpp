// The star field with a real context: the stars' construction from rand(),
// the integer thresholds of spin, drift and orbit, the wrap with its new
// colours, the tilt, standing still without the bitmap, and where a star's
// texture lands. What it shares with the other textured scenes is in
// TexturedSceneTests.cpp.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "scenes/StarFieldScene.h"
#include "testsupport/BitmapFixtures.h"
#include "testsupport/GlTestContext.h"

struct StarFieldScenePeer {
    using Star = StarFieldScene::Star;
    static Star& StarAt(StarFieldScene& scene, int i) { return scene.stars[i]; }
    static float PlaneTilt(const StarFieldScene& scene) { return scene.planeTilt; }
    static float QuadSpin(const StarFieldScene& scene) { return scene.quadSpin; }
    static void SetDrawPartner(StarFieldScene& scene, bool on) { scene.drawPartner = on; }
};

namespace {

using Peer = StarFieldScenePeer;
constexpr int kStars = StarFieldScene::kStarCount;

SceneState StarState(uint16_t param1, uint16_t param2, uint16_t param3, uint16_t param4) {
    SceneState state = StateWithMode(5);
    state.param1 = param1;
    state.param2 = param2;
    state.param3 = param3;
    state.param4 = param4;
    return state;
}

// The next three values of rand() as one star colour.
std::array<int, 3> NextColour() {
    int red = std::rand() % 256;
    int green = std::rand() % 256;
    return {red, green, std::rand() % 256};
}

// One step inwards, stored as single precision, and the wrap past the centre.
float Drifted(float distance, int step) {
    float moved = static_cast<float>(double{distance} - step);
    return moved < 0 ? static_cast<float>(double{moved} + 5) : moved;
}

void ExpectColour(const Peer::Star& star, const std::array<int, 3>& colour) {
    EXPECT_EQ(star.red, colour[0]);
    EXPECT_EQ(star.green, colour[1]);
    EXPECT_EQ(star.blue, colour[2]);
}

class StarFieldSceneTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gl.Ok()); }
    GlTestContext gl{320, 240};
};

TEST_F(StarFieldSceneTest, ConstructionPlacesTheStarsAtTenthsAndColoursThemFromRand) {
    std::srand(1234);
    std::array<int, 3> expected[kStars];
    for (auto& colour : expected) colour = NextColour();
    const int following = std::rand();

    TemporaryWorkingDirectory directory;  // the bitmap's absence changes nothing here
    std::srand(1234);
    StarFieldScene scene;
    EXPECT_EQ(std::rand(), following);  // exactly 150 calls, none for the missing bitmap
    for (int i = 0; i < kStars; ++i) {
        SCOPED_TRACE(i);
        const Peer::Star& star = Peer::StarAt(scene, i);
        EXPECT_EQ(star.distance, static_cast<float>(i * double{0.02f} * 5.0));
        EXPECT_NEAR(star.distance, i / 10.0, 1e-6);
        EXPECT_EQ(star.orbitAngle, 0.0f);
        ExpectColour(star, expected[i]);
    }
    EXPECT_EQ(Peer::PlaneTilt(scene), 90.0f);
    EXPECT_EQ(Peer::QuadSpin(scene), 0.0f);
}

TEST_F(StarFieldSceneTest, ParametersStepAtTheirIntegerThresholds) {
    struct Case {
        uint16_t param2, param3, param4;
        float spin;           // quadSpin after one frame
        int driftPerFrame;    // distance lost by every star
        int orbitFactor;      // star i orbits orbitFactor * i * 0.02 degrees
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {32767, 32767, 6553, 0, 0, 0},     // the last values below each threshold
        {32768, 0, 0, 50, 0, 0},           // one degree more for each star drawn
        {0, 32768, 0, 0, 1, 0},
        {0, 0, 6554, 0, 0, 1},
        {65534, 65534, 65534, 50, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.param2 << " " << c.param3 << " " << c.param4);
        StarFieldScene scene;
        Peer::Star before[kStars];
        for (int i = 0; i < kStars; ++i) before[i] = Peer::StarAt(scene, i);
        ASSERT_TRUE(scene.Render(StarState(0, c.param2, c.param3, c.param4)));
        EXPECT_EQ(Peer::QuadSpin(scene), c.spin);
        for (int i = 1; i < kStars; i += 12) {
            const Peer::Star& star = Peer::StarAt(scene, i);
            EXPECT_EQ(star.distance, Drifted(before[i].distance, c.driftPerFrame)) << "star " << i;
            EXPECT_EQ(star.orbitAngle, static_cast<float>(c.orbitFactor * i * double{0.02f})) << "star " << i;
        }
        EXPECT_EQ(Peer::StarAt(scene, 0).orbitAngle, 0.0f);  // star 0 never orbits
    }
}

TEST_F(StarFieldSceneTest, DriftingStarsCycleThroughFiveDistancesWithANewColourAtEachWrap) {
    StarFieldScene scene;
    const SceneState drifting = StarState(0, 0, 32768, 0);
    // Star 10 starts at exactly 1: its first step ends on 0, which stays.
    ASSERT_EQ(Peer::StarAt(scene, 10).distance, 1.0f);
    const Peer::Star star10 = Peer::StarAt(scene, 10);
    const int seed = std::rand();
    std::srand(seed);
    ASSERT_TRUE(scene.Render(drifting));
    EXPECT_EQ(Peer::StarAt(scene, 10).distance, 0.0f);
    EXPECT_EQ(Peer::StarAt(scene, 10).red, star10.red);

    // Frame 1 wrapped every star below 1, star 0 first (0 to -1 to 4); the
    // colours come from rand() in star order.
    std::srand(seed);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ExpectColour(Peer::StarAt(scene, i), NextColour());
        EXPECT_EQ(Peer::StarAt(scene, i).distance, Drifted(static_cast<float>(i * double{0.02f} * 5.0), 1));
    }
    // Star 0 then runs 3, 2, 1, 0 and wraps to 4 again at the fifth frame after.
    const float expected[] = {3, 2, 1, 0, 4};
    for (float distance : expected) {
        ASSERT_TRUE(scene.Render(drifting));
        EXPECT_EQ(Peer::StarAt(scene, 0).distance, distance);
    }
}

TEST_F(StarFieldSceneTest, TiltFollowsParam1AtOnce) {
    StarFieldScene scene;
    for (uint16_t param1 : {16384, 16384, 0, 65534}) {
        ASSERT_TRUE(scene.Render(StarState(param1, 0, 0, 0)));
        EXPECT_EQ(Peer::PlaneTilt(scene), static_cast<float>(param1 * double{0.005493248f}));
    }
    EXPECT_NEAR(Peer::PlaneTilt(scene), 359.995, 1e-3);
}

TEST_F(StarFieldSceneTest, StandsStillWithoutItsBitmapThenDrawsEachStarTexturedOverTheBackground) {
    TemporaryWorkingDirectory directory;
    StarFieldScene scene;
    // One white star at the centre, all others black: added, they change nothing.
    for (int i = 0; i < kStars; ++i) {
        Peer::Star& star = Peer::StarAt(scene, i);
        star.red = star.green = star.blue = i == 0 ? 255 : 0;
    }
    SceneState state = StarState(0, 0, 0, 0);
    state.blue = 40;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(scene.Render(state));
        EXPECT_EQ(Peer::PlaneTilt(scene), 90.0f);  // no field changes
    }

    WriteQuadrantBitmap(kStarBitmapPath);
    ASSERT_TRUE(scene.Render(state));
    gl.Finish();
    // At depth 15 the quad spans about 19 pixels either side of the centre;
    // each quadrant adds onto the blue background.
    const int x = gl.Width() / 2, y = gl.Height() / 2;
    ExpectPixel(gl, x - 9, y - 9, {255, 0, 40});
    ExpectPixel(gl, x + 9, y - 9, {0, 255, 40});
    ExpectPixel(gl, x - 9, y + 9, {0, 0, 255});
    ExpectPixel(gl, x + 9, y + 9, {255, 255, 255});
    ExpectPixel(gl, x, y + 30, {0, 0, 40}, 0);

    // With partners, star 0's place also shows star 49's colour.
    Peer::StarAt(scene, 0).red = Peer::StarAt(scene, 0).green = Peer::StarAt(scene, 0).blue = 0;
    Peer::StarAt(scene, kStars - 1).green = 100;
    Peer::SetDrawPartner(scene, true);
    ASSERT_TRUE(scene.Render(state));
    gl.Finish();
    ExpectPixel(gl, x + 9, y + 9, {0, 100, 40});
}

}  // namespace
