// The scene base and factory with a real context: the background clear, the
// attribute save and restore, and the factory's choice of scene.
#include <gtest/gtest.h>

#include <typeinfo>

#include "scenes/BlankScene.h"
#include "scenes/Scene.h"
#include "testsupport/GlTestContext.h"

namespace {

// Renders and builds scenes in a fresh context per test and reads the results back as pixels,
// OpenGL state or the scene's dynamic type. The context is declared before the scenes, so they are
// destroyed first, while the context that their attribute restore needs still exists.
TEST(SceneBaseTest, BlankSceneClearsToTheLatchedBackground) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    struct Case {
        uint8_t red, green, blue;
        Rgb expected;
    };
    const Case cases[] = {
        {255, 0, 0, {255, 0, 0}},
        {0, 0, 0, {0, 0, 0}},
        {0, 128, 254, {0, 128, 254}},
    };
    for (const Case& c : cases) {
        SceneState state = StateWithMode(0);
        state.red = c.red;
        state.green = c.green;
        state.blue = c.blue;
        state.param1 = 1000;  // nothing but the colour changes the blank picture
        state.trigger1 = 1;
        BlankScene scene;
        EXPECT_TRUE(scene.Render(state));
        gl.Finish();
        Rgb pixel = gl.PixelAt(gl.Width() / 2, gl.Height() / 2);
        EXPECT_EQ(pixel.r, c.expected.r);
        EXPECT_EQ(pixel.g, c.expected.g);
        EXPECT_EQ(pixel.b, c.expected.b);
    }
}

// 128 becomes 128 * (1.0 / 255.0), about 0.50196, and is rounded once at the end. Scaling in
// single precision could differ in the last bit, which these exact comparisons would notice.
TEST(SceneBaseTest, ClearColourIsTheChannelScaledInDoubleThenRoundedToSingle) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    SceneState state = StateWithMode(0);
    state.red = 128;
    state.green = 255;
    state.blue = 1;
    ClearToBackground(state);
    GLfloat colour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_EQ(colour[0], static_cast<float>(128 * (1.0 / 255.0)));
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], static_cast<float>(1.0 / 255.0));
    EXPECT_EQ(colour[3], 0.0f);
}

TEST(SceneBaseTest, DestructionRestoresEveryAttribute) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    {
        BlankScene scene;
        // Changed after the scene's construction, so the end of the block has to undo these
        // settings.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glViewport(0, 0, 10, 10);
    }
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], gl.Width());
    // Popping an empty attribute stack would leave an error here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(SceneBaseTest, ModesWithoutASceneOfTheirOwnAreBlank) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    for (int mode : {0, 7, 100, 255}) {
        std::unique_ptr<Scene> scene = CreateScene(StateWithMode(static_cast<uint8_t>(mode)));
        // Has to stop the test on null, because typeid of a dereferenced null pointer throws. On a
        // real scene it gives the dynamic type.
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(typeid(*scene), typeid(BlankScene)) << "mode " << mode;
    }
}

}  // namespace
