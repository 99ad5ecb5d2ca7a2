// The point swarm with a real context: the scatter from the time seed, the
// random walk of the drawn points, the cap on the drawn count, the trigger's
// re-scatter, the tint and size, and the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "scenes/PointSwarmScene.h"
#include "testsupport/GlTestContext.h"
#include "testsupport/ScenePicture.h"

// Each test builds a scene inside a live context and compares its points with a scatter and walk
// recomputed from rand() here. The peer copies the points out of the scene before and after a
// frame, while CapturePoints reports what the frame drew, so drawn places can be told from walked
// ones. The generator is shared by the scene and these helpers, which makes the order of seeding,
// rendering and replaying part of the test. Comparison of points is exact, so the formulas here
// must round just as the scene's do.
struct SwarmPoint {
    float x, y, r, g, b;
    bool operator==(const SwarmPoint& other) const {
        return x == other.x && y == other.y && r == other.r && g == other.g && b == other.b;
    }
};

// Works on the scene's own storage. x and y are slots 0 and 1 of a point, but the colour slots are
// read from the scene, so a changed colour layout needs no change here. Points returns copies,
// which keep their values when a later frame moves the originals.
struct PointSwarmScenePeer {
    static std::vector<SwarmPoint> Points(const PointSwarmScene& scene) {
        std::vector<SwarmPoint> points;
        for (int32_t i = 0; i < scene.pointCount; ++i) {
            const float* p = scene.points[i].get();
            points.push_back({p[0], p[1], p[scene.redSlot], p[scene.greenSlot], p[scene.blueSlot]});
        }
        return points;
    }
    static void SetPoint(PointSwarmScene& scene, int32_t index, const SwarmPoint& point) {
        float* p = scene.points[index].get();
        p[0] = point.x;
        p[1] = point.y;
        p[scene.redSlot] = point.r;
        p[scene.greenSlot] = point.g;
        p[scene.blueSlot] = point.b;
    }
};

namespace {

constexpr int kPointCount = 1000;
constexpr double kPositionTolerance = 1e-4;  // scene units; a walk step is usually far larger

// The scatter as the generator seeded with `seed` gives it: five draws per
// point, x, y, red, green, blue.
std::vector<SwarmPoint> ScatterFromSeed(unsigned seed) {
    std::srand(seed);
    std::vector<SwarmPoint> points(kPointCount);
    for (SwarmPoint& p : points) {
        // Draws of 0 and 32767 give -1 and 1 for a position, and 0 and 0.2 for a colour. The
        // statements fix the order of the five draws; swapping two of them would give another
        // scatter from the same seed.
        p.x = std::rand() * (2.0f / 32767.0f) - 1.0f;
        p.y = std::rand() * (2.0f / 32767.0f) - 1.0f;
        p.r = std::rand() * (0.2f / 32767.0f);
        p.g = std::rand() * (0.2f / 32767.0f);
        p.b = std::rand() * (0.2f / 32767.0f);
    }
    return points;
}

// Maps a draw from 0 to 32767 onto a step from -0.0625 to 0.0625.
float WalkStep(int draw) { return draw * (1.0f / 32767.0f) * 0.125f - 0.0625f; }

// One frame's walk of the first `count` points, two draws each from the
// generator as it stands.
void Walk(std::vector<SwarmPoint>& points, int count) {
    // Points from count onwards neither move nor use up a draw, so the count also decides where
    // the generator stands afterwards.
    for (int i = 0; i < count; ++i) {
        points[i].x = points[i].x + WalkStep(std::rand());
        points[i].y = points[i].y + WalkStep(std::rand());
    }
}

// Finds the seed in [earliest, latest] from which `expected` produces
// `points`; false when none does.
template <typename Expected>
bool SeedExplains(const std::vector<SwarmPoint>& points, time_t earliest, time_t latest, Expected expected) {
    // The clock may tick while the scene seeds itself, so both end seconds and those between are
    // tried. Trying a seed reseeds the shared generator, and the search stops at the first match,
    // leaving the generator as that match's call left it.
    for (time_t seed = earliest; seed <= latest; ++seed) {
        if (expected(static_cast<unsigned>(seed)) == points) return true;
    }
    return false;
}

// The points were drawn at these places and with these colours, plus tint.
void ExpectDrawnAt(const std::vector<DrawnPoint>& drawn, const std::vector<SwarmPoint>& points, float tint = 0) {
    // Stops at the shorter list, so callers check the drawn count first.
    for (size_t i = 0; i < drawn.size() && i < points.size(); ++i) {
        // The tolerance is far below the largest step of 0.0625, so drawing after the walk instead
        // of before it would fail here.
        EXPECT_NEAR(drawn[i].x, points[i].x, kPositionTolerance) << "point " << i;
        EXPECT_NEAR(drawn[i].y, points[i].y, kPositionTolerance) << "point " << i;
        // Colours must match to the last bit, with the tint added in single precision.
        EXPECT_EQ(drawn[i].r, points[i].r + tint) << "point " << i;
        EXPECT_EQ(drawn[i].g, points[i].g + tint) << "point " << i;
        EXPECT_EQ(drawn[i].b, points[i].b + tint) << "point " << i;
    }
}

SceneState SwarmState(uint16_t drawnPoints) {
    SceneState state = StateWithMode(1);
    state.param1 = drawnPoints;
    // By the scale checked in the size test, 128 asks for a point size of 2.5.
    state.param5 = 128;
    return state;
}

TEST(PointSwarmSceneTest, ScattersFromTheTimeAndDrawsTheScatterBeforeTheFirstStep) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    const time_t earliest = std::time(nullptr);
    PointSwarmScene scene;
    const time_t latest = std::time(nullptr);
    // Copied before the first frame, which moves the points.
    const std::vector<SwarmPoint> scattered = PointSwarmScenePeer::Points(scene);
    // The successful search also puts the generator back where the constructor left it, just past
    // the scatter's draws. The frame below walks on from there, so another use of rand() in
    // between would break the last check.
    ASSERT_TRUE(SeedExplains(scattered, earliest, latest, ScatterFromSeed));
    for (const SwarmPoint& p : scattered) {
        ASSERT_TRUE(p.x >= -1 && p.x <= 1 && p.y >= -1 && p.y <= 1);
        ASSERT_TRUE(p.r >= 0 && p.r <= 0.2f && p.g >= 0 && p.g <= 0.2f && p.b >= 0 && p.b <= 0.2f);
    }

    std::vector<DrawnPoint> drawn;
    drawn = CapturePoints([&] { EXPECT_TRUE(scene.Render(SwarmState(kPointCount))); });
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kPointCount));
    ExpectDrawnAt(drawn, scattered);
    // The walk went on with the draws after the scatter's 5000.
    EXPECT_TRUE(SeedExplains(PointSwarmScenePeer::Points(scene), earliest, latest, [](unsigned seed) {
        std::vector<SwarmPoint> points = ScatterFromSeed(seed);
        Walk(points, kPointCount);
        return points;
    }));
}

TEST(PointSwarmSceneTest, Trigger1ScattersAnewAndTheFrameShowsTheNewScatter) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    PointSwarmScene scene;
    // These frames move the points off their first scatter. A new scatter in the same second has
    // the same seed, and without the walk it could not be told from the old one.
    for (int frame = 0; frame < 3; ++frame) scene.Render(SwarmState(kPointCount));

    SceneState state = SwarmState(kPointCount);
    state.trigger1 = 1;
    // The new seed is taken inside Render, so the clock is read on both sides of it.
    const time_t earliest = std::time(nullptr);
    const std::vector<DrawnPoint> drawn = CapturePoints([&] { EXPECT_TRUE(scene.Render(state)); });
    const time_t latest = std::time(nullptr);

    const std::vector<SwarmPoint> walked = PointSwarmScenePeer::Points(scene);
    std::vector<SwarmPoint> scattered;
    EXPECT_TRUE(SeedExplains(walked, earliest, latest, [&](unsigned seed) {
        // Keeps the scatter before its walk. The search ends at the matching seed, so this is then
        // the scatter the frame should have drawn, while the scene already holds the walked
        // points.
        scattered = ScatterFromSeed(seed);
        std::vector<SwarmPoint> points = scattered;
        Walk(points, kPointCount);
        return points;
    }));
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kPointCount));
    ExpectDrawnAt(drawn, scattered);
}

TEST(PointSwarmSceneTest, DrawsAndWalksOnlyTheFirstParam1PointsAtMost1000) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    PointSwarmScene scene;
    struct Case {
        uint16_t param1;
        int drawn;
    };
    // One scene runs through these in order, so the points a small count leaves out come back
    // under a later, larger one. 1000 and 1001 lie on either side of the cap.
    const Case cases[] = {{0, 0}, {1, 1}, {999, 999}, {1000, 1000}, {1001, 1000}, {65534, 1000}, {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param1);
        const std::vector<SwarmPoint> before = PointSwarmScenePeer::Points(scene);
        std::srand(1234);
        const std::vector<DrawnPoint> drawn = CapturePoints([&] { EXPECT_TRUE(scene.Render(SwarmState(c.param1))); });
        ASSERT_EQ(drawn.size(), static_cast<size_t>(c.drawn));
        // Points raised back into the count show where and as they were left.
        ExpectDrawnAt(drawn, before);

        std::vector<SwarmPoint> expected = before;
        // The same seed replays the draws the frame has just used.
        std::srand(1234);
        Walk(expected, c.drawn);
        const std::vector<SwarmPoint> after = PointSwarmScenePeer::Points(scene);
        // Compares the whole swarm, so it also shows that the points past the count stayed where
        // they were.
        EXPECT_TRUE(after == expected);
        for (int i = 0; i < c.drawn; ++i) {
            ASSERT_LE(std::abs(after[i].x - before[i].x), 0.0625f);
            ASSERT_LE(std::abs(after[i].y - before[i].y), 0.0625f);
        }
    }
    // The step's extremes, from the draws 0 and 32767.
    EXPECT_EQ(WalkStep(0), -0.0625f);
    EXPECT_EQ(WalkStep(32767), 0.0625f);
}

TEST(PointSwarmSceneTest, TintIsAddedToEveryPointAndSizeZeroKeepsTheLastSize) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    GLfloat size = 0;
    {
        PointSwarmScene scene;
        SceneState state = SwarmState(kPointCount);
        state.param5 = 0;
        scene.Render(state);
        glGetFloatv(GL_POINT_SIZE, &size);
        EXPECT_EQ(size, 1.0f);  // nothing asked for yet: OpenGL's own size

        state.param5 = 255;
        // The tint is 254 * 0.003125 = 0.79375. With the brightest scattered channel, 0.2, it
        // reaches 0.99375, so no channel needs clamping at 1.
        state.param6 = state.param7 = state.param8 = 254;
        const std::vector<SwarmPoint> before = PointSwarmScenePeer::Points(scene);
        const std::vector<DrawnPoint> drawn = CapturePoints([&] { scene.Render(state); });
        ASSERT_EQ(drawn.size(), static_cast<size_t>(kPointCount));
        ExpectDrawnAt(drawn, before, 254 * 0.003125f);
        for (const DrawnPoint& point : drawn) ASSERT_LE(std::max({point.r, point.g, point.b}), 1.0f);
        glGetFloatv(GL_POINT_SIZE, &size);
        // 5/256 has an exact binary form, so the size, 4.98046875, can be compared exactly.
        EXPECT_EQ(size, 255 * (5.0f / 256.0f));

        state.param5 = 0;
        scene.Render(state);
        glGetFloatv(GL_POINT_SIZE, &size);
        EXPECT_EQ(size, 255 * (5.0f / 256.0f));
    }
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f);  // the scene's end restores the size
}

TEST(PointSwarmSceneTest, APointShowsInItsColourOverTheBackground) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    PointSwarmScene scene;
    // The count of 1 below draws just this point, and the frame draws before it walks, so the
    // point shows at the place set here.
    PointSwarmScenePeer::SetPoint(scene, 0, {0.5f, -0.25f, 0.2f, 0.0f, 0.1f});
    SceneState state = SwarmState(1);
    state.blue = 255;
    state.param5 = 255;  // about five pixels
    state.param6 = 254;  // red 0.99375
    ASSERT_TRUE(scene.Render(state));
    gl.Finish();
    const Rgb point = PixelAtScenePoint(gl, 0.5, -0.25);
    EXPECT_GE(point.r, 250);
    EXPECT_EQ(point.g, 0);
    EXPECT_NEAR(point.b, 26, 1);  // 0.1 of 255
    // The mirrored place is far from the point and shows the blue background. The point's own blue
    // of about 26 shows that it replaces the background instead of adding to it.
    const Rgb beside = PixelAtScenePoint(gl, -0.5, 0.25);
    EXPECT_EQ(beside.r, 0);
    EXPECT_EQ(beside.b, 255);
}

}  // namespace
