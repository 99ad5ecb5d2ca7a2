// The particle burst with a real context: the birth test's threshold, the
// newborn's place, colour, angle and speed, the life of a particle through
// fading to death, the channel order of the five points, and the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "scenes/ParticleBurstScene.h"
#include "testsupport/GlTestContext.h"
#include "testsupport/ScenePicture.h"

// A copy of one particle's values under readable names. The field order must match the brace list
// in ParticleBurstScenePeer::At: eight of the fields are floats, so two exchanged entries would
// still compile.
struct Particle {
    float x, y, angle, speed, r, g, b, distance;
    bool dead;
};

struct ParticleBurstScenePeer {
    static Particle At(const ParticleBurstScene& scene, int32_t index) {
        const float* p = scene.particles[index].get();
        // The scene's own slot numbers pick the values, so the tests do not depend on the layout
        // of a particle's array. Life and death are kept apart from it, in a flag that is 1 for
        // dead.
        return {p[scene.xSlot],   p[scene.ySlot],    p[scene.angleSlot], p[scene.speedSlot],
                p[scene.redSlot], p[scene.greenSlot], p[scene.blueSlot],  p[scene.distanceSlot],
                scene.deadFlags[index] == 1};
    }
};

namespace {

constexpr int kParticleCount = 1000;
constexpr int kPassingAtMostChance = 16384;  // the draws that pass at param4 = 65534
constexpr double kPositionTolerance = 1e-4;

// A seed whose first draw is `draw`; each draw value follows about one seed
// in 32768.
unsigned SeedWhoseFirstDrawIs(int draw) {
    // The bound turns a draw that no seed produces into a test failure instead of an endless
    // search. The search leaves the generator one draw on, so callers seed it again with the
    // result.
    for (unsigned seed = 1; seed < (1u << 28); ++seed) {
        std::srand(seed);
        if (std::rand() == draw) return seed;
    }
    ADD_FAILURE() << "no seed starts with the draw " << draw;
    return 1;
}

// A seed whose first draw passes the birth test at param4 = 65534.
unsigned SeedThatBearsAtOnce() {
    unsigned seed = 1;
    // Needs no bound: about half of all draws pass, so a few seeds are enough.
    for (;; ++seed) {
        std::srand(seed);
        if (std::rand() < kPassingAtMostChance) return seed;
    }
}

// Kept in float and in this order of multiplication, because the speeds are compared for exact
// equality. 65535 gives about 0.1 per frame, 1000 about 0.0015.
float SpeedBound(uint16_t param) { return param * (1.0f / 65535.0f) * 0.1f; }

// The same fade goes to all three channels, and the two speed limits are about 0.031 and 0.061 per
// frame. Tests that need other values overwrite single fields afterwards.
SceneState BurstState(uint16_t particles, uint16_t birthChance, uint8_t fade) {
    SceneState state = StateWithMode(3);
    state.param1 = particles;
    state.param2 = 20000;
    state.param3 = 40000;
    state.param4 = birthChance;
    state.param5 = state.param6 = state.param7 = fade;
    state.param8 = 128;
    return state;
}

// A scene whose particle 0 was born in the frame just rendered, with the
// points that frame drew.
struct Newborn {
    ParticleBurstScene scene;
    std::vector<DrawnPoint> drawn;
    unsigned seed;

    explicit Newborn(SceneState state) : seed(SeedThatBearsAtOnce()) {
        state.param1 = 1;
        state.param4 = 65534;
        // Seeded last, after the scene's construction and the seed search, so that the frame's
        // first draw is the birth test of particle 0. The state is the constructor's own copy, so
        // the caller's keeps its param1 and param4.
        std::srand(seed);
        drawn = CapturePoints([&] { EXPECT_TRUE(scene.Render(state)); });
    }
    Particle Record() const { return ParticleBurstScenePeer::At(scene, 0); }
};

void ExpectFivePointsAround(const std::vector<DrawnPoint>& drawn, double x, double y) {
    // Stops before the loop indexes five points. The order is the particle first, then its four
    // diagonal companions one unit away.
    ASSERT_EQ(drawn.size(), 5u);
    const double offsets[5][2] = {{0, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(drawn[i].x, x + offsets[i][0], kPositionTolerance) << "point " << i;
        EXPECT_NEAR(drawn[i].y, y + offsets[i][1], kPositionTolerance) << "point " << i;
    }
}

TEST(ParticleBurstSceneTest, NothingIsBornWithoutChanceOrWithoutParticles) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    // Two separate ways to have no births: all particles in play with a chance of 0, and a high
    // chance with no particle in play.
    for (const SceneState& state : {BurstState(kParticleCount, 0, 0), BurstState(0, 65534, 0)}) {
        ParticleBurstScene scene;
        for (int frame = 0; frame < 20; ++frame) {
            EXPECT_TRUE(CapturePoints([&] { EXPECT_TRUE(scene.Render(state)); }).empty());
        }
        for (int i = 0; i < kParticleCount; ++i) ASSERT_TRUE(ParticleBurstScenePeer::At(scene, i).dead) << i;
    }
}

TEST(ParticleBurstSceneTest, BirthTestPassesTheDrawsBelowTheChance) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    struct Case {
        uint16_t param4;
        int firstDraw;
        bool born;
    };
    // param4 = 1 lets only the draw 0 pass; 65534 the draws 0 to 16383, half.
    const Case cases[] = {
        {0, 0, false},        {1, 0, true},          {1, 1, false},
        {65534, 16383, true}, {65534, 16384, false}, {65534, 32767, false},
    };
    for (const Case& c : cases) {
        ParticleBurstScene scene;
        // The search runs as the argument, before srand resets the generator; Render then receives
        // the wanted draw first.
        std::srand(SeedWhoseFirstDrawIs(c.firstDraw));
        scene.Render(BurstState(1, c.param4, 0));
        EXPECT_EQ(!ParticleBurstScenePeer::At(scene, 0).dead, c.born) << c.param4 << ", draw " << c.firstDraw;
    }

    ParticleBurstScene scene;
    // Every dead particle takes one draw; a birth takes two more.
    std::srand(99);
    std::vector<bool> bornExpected;
    // Replays the scene's use of the generator in index order. One draw too many or too few for
    // any particle would shift all the predictions after it, so this also checks how many draws a
    // birth takes.
    for (int i = 0; i < kParticleCount; ++i) {
        const bool born = std::rand() < kPassingAtMostChance;
        if (born) {
            std::rand();
            std::rand();
        }
        bornExpected.push_back(born);
    }
    // The same seed again, so the scene receives the sequence that was just predicted.
    std::srand(99);
    scene.Render(BurstState(kParticleCount, 65534, 0));
    for (int i = 0; i < kParticleCount; ++i) {
        ASSERT_EQ(!ParticleBurstScenePeer::At(scene, i).dead, bornExpected[i]) << "particle " << i;
    }
}

TEST(ParticleBurstSceneTest, NewbornIsWhiteAtTheCentreWithItsAngleAndSpeedFromTheNextDraws) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    struct Case {
        uint16_t param2, param3;
    };
    // The limits come in rising order, in falling order, equal and with 0 as the lower one. Equal
    // limits leave no span, so the speed must be the limit itself whatever the draw.
    for (Case c : {Case{1000, 60000}, Case{60000, 1000}, Case{5000, 5000}, Case{0, 65534}}) {
        SCOPED_TRACE(::testing::Message() << c.param2 << ", " << c.param3);
        SceneState state = BurstState(1, 65534, 0);
        state.param2 = c.param2;
        state.param3 = c.param3;
        Newborn newborn(state);
        ExpectFivePointsAround(newborn.drawn, 0, 0);
        for (const DrawnPoint& point : newborn.drawn) {
            EXPECT_EQ(point.r, 1.0f);
            EXPECT_EQ(point.g, 1.0f);
            EXPECT_EQ(point.b, 1.0f);
        }

        const float slowest = SpeedBound(std::min(c.param2, c.param3));
        const float fastest = SpeedBound(std::max(c.param2, c.param3));
        std::srand(newborn.seed);
        // Skips the draw spent on the birth test; the angle takes the next one and the speed the
        // one after.
        std::rand();
        // Scales the draws 0 to 32767 to a range from 0 to 360: a draw of 8192 gives about 90.
        const float angle = std::rand() * (1.0f / 32767.0f) * 360.0f;
        const float speed = slowest + std::rand() * (1.0f / 32767.0f) * (fastest - slowest);
        const Particle particle = newborn.Record();
        EXPECT_FALSE(particle.dead);
        EXPECT_EQ(particle.angle, angle);
        EXPECT_EQ(particle.speed, speed);
        EXPECT_GE(particle.speed, slowest);
        EXPECT_LE(particle.speed, fastest);
        EXPECT_EQ(particle.distance, 0.0f);
    }
}

TEST(ParticleBurstSceneTest, WithAllFadesAt254AParticleIsDrawnInItsBirthFrameAndFiveMoreThenDiesUnseen) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    Newborn newborn(BurstState(1, 65534, 254));
    ExpectFivePointsAround(newborn.drawn, 0, 0);

    // No more births: the particle lives out its fade.
    const SceneState state = BurstState(1, 0, 254);
    float distance = 0;
    // Each frame after the birth takes 254 / 255 * 0.2, about 0.199, from every channel. After
    // five frames about 0.004 is left and the particle is still drawn; the sixth step goes below 0
    // and it dies without being drawn.
    for (int frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        const std::vector<DrawnPoint> drawn = CapturePoints([&] { newborn.scene.Render(state); });
        const Particle particle = newborn.Record();
        ASSERT_FALSE(particle.dead);
        // Summed in float, frame by frame, as a single multiplication could round differently and
        // miss the exact comparison.
        distance = distance + particle.speed;
        EXPECT_EQ(particle.distance, distance);
        // The position is computed in double from the angle as radians.
        EXPECT_EQ(particle.x, static_cast<float>(std::cos(static_cast<double>(particle.angle)) * distance));
        EXPECT_EQ(particle.y, static_cast<float>(std::sin(static_cast<double>(particle.angle)) * distance));
        ExpectFivePointsAround(drawn, particle.x, particle.y);
    }
    for (int frame = 6; frame <= 8; ++frame) {
        EXPECT_TRUE(CapturePoints([&] { newborn.scene.Render(state); }).empty()) << "frame " << frame;
        EXPECT_TRUE(newborn.Record().dead) << "frame " << frame;
    }
}

TEST(ParticleBurstSceneTest, TheFivePointsShowTheChannelsEachInItsOwnOrder) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    SceneState state = BurstState(1, 65534, 0);
    state.param5 = 254;
    state.param6 = 100;
    Newborn newborn(state);
    state.param4 = 0;
    const std::vector<DrawnPoint> drawn = CapturePoints([&] { newborn.scene.Render(state); });
    ASSERT_EQ(drawn.size(), 5u);

    // One fade step leaves red at about 0.80, green at about 0.92 and blue at 1. With three
    // different values, any exchange of channels shows.
    const float r = 1.0f - 254 * (1.0f / 255.0f) * 0.2f;
    const float g = 1.0f - 100 * (1.0f / 255.0f) * 0.2f;
    const float b = 1.0f;
    // One row per point in drawing order; the rows are five of the six possible orders of three
    // channels.
    const float expected[5][3] = {{r, g, b}, {g, b, r}, {b, r, g}, {r, b, g}, {g, r, b}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(drawn[i].r, expected[i][0]) << "point " << i;
        EXPECT_EQ(drawn[i].g, expected[i][1]) << "point " << i;
        EXPECT_EQ(drawn[i].b, expected[i][2]) << "point " << i;
    }
}

TEST(ParticleBurstSceneTest, AParticleWithAChannelThatDoesNotFadeNeverDies) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    for (int steady = 0; steady < 3; ++steady) {
        SCOPED_TRACE(steady);
        SceneState state = BurstState(1, 65534, 254);
        // These point into the state, so the steady channel must be set before Newborn takes its
        // copy.
        uint8_t* fades[3] = {&state.param5, &state.param6, &state.param7};
        *fades[steady] = 0;
        Newborn newborn(state);
        state.param4 = 0;
        // Far more than the six frames a full fade takes, so the two fading channels have long run
        // out and must rest at exactly 0, not below.
        for (int frame = 0; frame < 300; ++frame) newborn.scene.Render(state);
        const Particle particle = newborn.Record();
        EXPECT_FALSE(particle.dead);
        const float channels[3] = {particle.r, particle.g, particle.b};
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(channels[channel], channel == steady ? 1.0f : 0.0f) << "channel " << channel;
        }
    }
}

TEST(ParticleBurstSceneTest, ANewbornShowsWhiteOverTheBackground) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    SceneState state = BurstState(1, 65534, 0);
    state.param8 = 255;  // five pixels
    state.blue = 255;
    ParticleBurstScene scene;
    std::srand(SeedThatBearsAtOnce());
    ASSERT_TRUE(scene.Render(state));
    gl.Finish();
    const double places[3][2] = {{0, 0}, {1, 1}, {-1, -1}};  // the particle and two companions
    for (const auto& place : places) {
        const Rgb point = PixelAtScenePoint(gl, place[0], place[1]);
        // Blue is 255 in the background too, so it is red and green that tell the point from it.
        EXPECT_EQ(point.r, 255) << place[0] << ", " << place[1];
        EXPECT_EQ(point.g, 255) << place[0] << ", " << place[1];
        EXPECT_EQ(point.b, 255) << place[0] << ", " << place[1];
    }
    // Halfway between the particle and a companion the background must still show: the five are
    // separate points, not one filled square.
    const Rgb between = PixelAtScenePoint(gl, 0.5, 0.5);
    EXPECT_EQ(between.r, 0);
    EXPECT_EQ(between.b, 255);
}

}  // namespace
