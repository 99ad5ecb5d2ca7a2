// What each textured scene does with its bitmap, one table over the three:
// while the bitmap is missing only the background is drawn and every retry
// keeps one texture name; a bitmap put in place mid-run is drawn from the next
// frame and its texture goes with the scene; the project's own bitmap draws,
// with texturing on while the scene lives and off after it.
#include <gtest/gtest.h>

#include <memory>

#include "scenes/Scene.h"
#include "scenes/TexturedScene.h"
#include "testsupport/BitmapFixtures.h"
#include "testsupport/GlTestContext.h"

struct TexturedScenePeer {
    static uint32_t Texture(const Scene& scene) { return static_cast<const TexturedScene&>(scene).texture; }
};

namespace {

using Peer = TexturedScenePeer;

const Rgb kBackground{10, 20, 30};

struct TexturedSceneCase {
    const char* name;
    uint8_t mode;
    const char* bitmapPath;
    bool depthTest;  // whether the scene's construction turns the depth test on
    uint16_t param1, param2, param4;  // moving the star field; the others read none of them
    uint8_t param5, param6;           // turning the flag; the others read none of them
    int leastLit;  // pixels of the 80 by 60 sampled that the project's bitmap sets apart from the background
};

// The cube reads only the background, so its parameters and trigger change nothing.
const TexturedSceneCase kCases[] = {
    {"TexturedCube", 4, kCubeBitmapPath, true, 40000, 0, 0, 200, 0, 500},
    {"StarField", 5, kStarBitmapPath, false, 16384, 40000, 30000, 0, 0, 50},
    {"WavingFlag", 6, kFlagBitmapPath, true, 0, 0, 0, 3, 5, 1000},
};

void PrintTo(const TexturedSceneCase& c, std::ostream* out) { *out << c.name; }

SceneState StateOf(const TexturedSceneCase& c) {
    SceneState state = StateWithMode(c.mode);
    state.red = kBackground.r;
    state.green = kBackground.g;
    state.blue = kBackground.b;
    state.param1 = c.param1;
    state.param2 = c.param2;
    state.param4 = c.param4;
    state.param5 = c.param5;
    state.param6 = c.param6;
    state.trigger1 = 1;
    return state;
}

class TexturedSceneTest : public ::testing::TestWithParam<TexturedSceneCase> {
protected:
    void SetUp() override { ASSERT_TRUE(gl.Ok()); }

    // Of every fourth pixel each way, those further than `tolerance` from the background.
    int LitPixels(int tolerance) const {
        gl.Finish();
        int lit = 0;
        for (int y = 0; y < gl.Height(); y += 4) {
            for (int x = 0; x < gl.Width(); x += 4) {
                if (!SameColour(gl.PixelAt(x, y), kBackground, tolerance)) ++lit;
            }
        }
        return lit;
    }

    GlTestContext gl{320, 240};
};

TEST_P(TexturedSceneTest, DrawsOnlyTheBackgroundUntilItsBitmapIsThereThenDrawsItFromTheNextFrame) {
    const TexturedSceneCase& c = GetParam();
    TemporaryWorkingDirectory directory;  // no bitmap here yet
    std::unique_ptr<Scene> scene = CreateScene(StateWithMode(c.mode));
    ASSERT_NE(scene, nullptr);
    const uint32_t name = Peer::Texture(*scene);
    EXPECT_NE(name, 0u) << "construction tries the bitmap at once";
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(scene->Render(StateOf(c)));
        EXPECT_EQ(LitPixels(0), 0) << "frame " << frame;
        EXPECT_EQ(Peer::Texture(*scene), name) << "retries reuse the first name";
    }

    WriteQuadrantBitmap(c.bitmapPath);
    EXPECT_TRUE(scene->Render(StateOf(c)));
    EXPECT_GT(LitPixels(0), 0);
    EXPECT_EQ(Peer::Texture(*scene), name);

    // A display left open through many mode changes builds scene after scene
    // in one context, each with its own copy of the bitmap: the copy goes with
    // its scene.
    ASSERT_TRUE(glIsTexture(name));
    scene.reset();
    EXPECT_FALSE(glIsTexture(name));
}

TEST_P(TexturedSceneTest, DrawsWithTheProjectsBitmapAndTexturesOnlyWhileItLives) {
    const TexturedSceneCase& c = GetParam();
    {
        // From the dist tree: the project's bitmap loads at once.
        std::unique_ptr<Scene> scene = CreateScene(StateWithMode(c.mode));
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.depthTest);
        for (int frame = 0; frame < 20; ++frame) ASSERT_TRUE(scene->Render(StateOf(c)));
        EXPECT_GT(LitPixels(10), c.leastLit);
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

INSTANTIATE_TEST_SUITE_P(EachTexturedScene, TexturedSceneTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TexturedSceneCase>& info) { return info.param.name; });

}  // namespace
