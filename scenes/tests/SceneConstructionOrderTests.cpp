// The OpenGL state calls of every scene's construction, in their order. The
// calls are recorded by redirecting this program's own imports of opengl32
// to recorders that pass each call on, so the context sees what it always did.
#include <gtest/gtest.h>

#include <windows.h>
#include <GL/gl.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scenes/ParticleBurstScene.h"
#include "scenes/PointSwarmScene.h"
#include "scenes/SpinningShapesScene.h"
#include "scenes/StarFieldScene.h"
#include "scenes/TexturedCubeScene.h"
#include "scenes/WavingFlagScene.h"
#include "testsupport/GlTestContext.h"
#include "testsupport/ImportRedirect.h"

namespace {

// Constructs scenes while nine OpenGL functions are redirected, and compares the calls as lines of
// text. A StateCallRecording empties this list and installs the recorders; a scene's constructor
// then fills the list through them, and the recording's end puts the original functions back. The
// list is global because the recorders are plain functions with OpenGL's own signatures and have
// no object to write to. A state call outside those nine goes unnoticed.
std::vector<std::string> recorded;

// Gives the name and then the arguments, such as "glClearColor 0 0 0 0.5". Expected and recorded
// calls both pass through here, so they compare as equal text.
std::string Call(const char* name, std::vector<double> arguments) {
    std::string text = name;
    for (double argument : arguments) {
        char number[32];
        // Ten digits are enough to print a 32-bit mask or enum in full.
        std::snprintf(number, sizeof number, " %.10g", argument);
        text += number;
    }
    return text;
}

// Serves both ways: it installs a recorder and later puts the original back. The address it
// returns is kept as the original, and null counts as an import not found.
void* Redirect(const char* function, void* recorder) { return RedirectImport("opengl32.dll", function, recorder); }

// One recorder per state call the constructions make: it notes the call and
// passes it on to the original, found when the recording starts.
#define GLINTWHEEL_RECORDER(name, parameters, arguments, ...)                 \
    void(APIENTRY* original_##name) parameters = nullptr;                     \
    void APIENTRY Record_##name parameters {                                  \
        recorded.push_back(Call(#name, {__VA_ARGS__}));                       \
        original_##name arguments;                                            \
    }
// The integer arguments are cast because a braced list of doubles does not accept a non-constant
// integer. GLfloat and GLclampd values need no cast.
GLINTWHEEL_RECORDER(glPushAttrib, (GLbitfield mask), (mask), double(mask))
GLINTWHEEL_RECORDER(glEnable, (GLenum cap), (cap), double(cap))
GLINTWHEEL_RECORDER(glShadeModel, (GLenum mode), (mode), double(mode))
GLINTWHEEL_RECORDER(glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a), r, g, b, a)
GLINTWHEEL_RECORDER(glClearDepth, (GLclampd depth), (depth), depth)
GLINTWHEEL_RECORDER(glDepthFunc, (GLenum function), (function), double(function))
GLINTWHEEL_RECORDER(glHint, (GLenum target, GLenum mode), (target, mode), double(target), double(mode))
GLINTWHEEL_RECORDER(glBlendFunc, (GLenum source, GLenum target), (source, target), double(source), double(target))
GLINTWHEEL_RECORDER(glPolygonMode, (GLenum face, GLenum mode), (face, mode), double(face), double(mode))
#undef GLINTWHEEL_RECORDER

// Records the state calls made while it lives.
class StateCallRecording {
public:
    StateCallRecording() {
        // Drops the calls left by the previous case.
        recorded.clear();
// The original is stored after the import has been redirected, so the function must not be called
// in between: its recorder would pass the call on through a null pointer. &= does not
// short-circuit, so the remaining imports are still redirected after one is missing.
#define GLINTWHEEL_REDIRECT(name) \
    ok_ &= (original_##name = reinterpret_cast<decltype(original_##name)>(Redirect(#name, (void*)Record_##name))) != nullptr;
        GLINTWHEEL_REDIRECT(glPushAttrib)
        GLINTWHEEL_REDIRECT(glEnable)
        GLINTWHEEL_REDIRECT(glShadeModel)
        GLINTWHEEL_REDIRECT(glClearColor)
        GLINTWHEEL_REDIRECT(glClearDepth)
        GLINTWHEEL_REDIRECT(glDepthFunc)
        GLINTWHEEL_REDIRECT(glHint)
        GLINTWHEEL_REDIRECT(glBlendFunc)
        GLINTWHEEL_REDIRECT(glPolygonMode)
#undef GLINTWHEEL_REDIRECT
    }
    // Also runs when a failed assertion leaves the block early, so the recorders do not stay
    // installed for later tests. The recorded list is left as it is.
    ~StateCallRecording() {
#define GLINTWHEEL_RESTORE(name) Redirect(#name, (void*)original_##name);
        GLINTWHEEL_RESTORE(glPushAttrib)
        GLINTWHEEL_RESTORE(glEnable)
        GLINTWHEEL_RESTORE(glShadeModel)
        GLINTWHEEL_RESTORE(glClearColor)
        GLINTWHEEL_RESTORE(glClearDepth)
        GLINTWHEEL_RESTORE(glDepthFunc)
        GLINTWHEEL_RESTORE(glHint)
        GLINTWHEEL_RESTORE(glBlendFunc)
        GLINTWHEEL_RESTORE(glPolygonMode)
#undef GLINTWHEEL_RESTORE
    }
    bool Ok() const { return ok_; }

private:
    bool ok_ = true;
};

// The context is created before a recording starts, so its own set-up calls stay out of the lists.
// Comparing whole vectors catches a missing, repeated or extra call as well as a changed order.
TEST(SceneConstructionOrderTest, EachSceneSetsItsStateInItsOwnOrder) {
    GlTestContext gl;
    ASSERT_TRUE(gl.Ok());
    const std::string push = Call("glPushAttrib", {GL_ALL_ATTRIB_BITS});
    const std::string smooth = Call("glShadeModel", {GL_SMOOTH});
    const std::string clearDepth = Call("glClearDepth", {1});
    const std::string depthTest = Call("glEnable", {GL_DEPTH_TEST});
    const std::string depthFunction = Call("glDepthFunc", {GL_LEQUAL});
    const std::string hint = Call("glHint", {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST});
    const std::string texturing = Call("glEnable", {GL_TEXTURE_2D});
    const std::string texturedClear = Call("glClearColor", {0, 0, 0, 0.5});
    const std::vector<std::string> untextured = {
        push, smooth, Call("glClearColor", {0, 0, 0, 0}), clearDepth, depthTest, depthFunction, hint};
    struct Case {
        const char* name;
        // A function and not a finished scene, because construction has to happen while the
        // recording lives.
        std::function<std::unique_ptr<Scene>()> make;
        std::vector<std::string> expected;
    };
    // The three textured scenes begin with the same five calls. The star field then sets no depth
    // test or depth function but turns on additive blending, and the waving flag ends by filling
    // back faces and outlining front ones.
    const Case cases[] = {
        {"point swarm", [] { return std::make_unique<PointSwarmScene>(); }, untextured},
        {"spinning shapes", [] { return std::make_unique<SpinningShapesScene>(); }, untextured},
        {"particle burst", [] { return std::make_unique<ParticleBurstScene>(); }, untextured},
        {"textured cube", [] { return std::make_unique<TexturedCubeScene>(); },
         {push, texturing, smooth, texturedClear, clearDepth, depthTest, depthFunction, hint}},
        {"star field", [] { return std::make_unique<StarFieldScene>(); },
         {push, texturing, smooth, texturedClear, clearDepth, hint, Call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE}),
          Call("glEnable", {GL_BLEND})}},
        {"waving flag", [] { return std::make_unique<WavingFlagScene>(); },
         {push, texturing, smooth, texturedClear, clearDepth, depthTest, depthFunction, hint,
          Call("glPolygonMode", {GL_BACK, GL_FILL}), Call("glPolygonMode", {GL_FRONT, GL_LINE})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the block so that the scene outlives the recording. Its destruction
        // then runs with the original functions back in place, before the next case begins.
        std::unique_ptr<Scene> scene;
        std::vector<std::string> calls;
        {
            StateCallRecording recording;
            ASSERT_TRUE(recording.Ok()) << "an import of opengl32 was not found";
            scene = c.make();
            calls = recorded;
        }
        EXPECT_EQ(calls, c.expected);
    }
}

}  // namespace
