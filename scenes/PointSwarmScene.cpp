#include "scenes/PointSwarmScene.h"

#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <ctime>
#include <new>

#include "scenes/Random.h"
#include "scenes/SceneSetup.h"

namespace {

constexpr int kRecordSize = 5;  // x, y and the three colour slots
constexpr int kXSlot = 0;
constexpr int kYSlot = 1;

// Single-precision constants: each is rounded once, as the arithmetic that
// reproduces a pattern expects.
constexpr float kScatterScale = 2.0f / 32767.0f;  // a draw to [0, 2]
constexpr float kColourScale = 0.2f / 32767.0f;   // a draw to [0, 0.2]
constexpr float kDrawScale = 1.0f / 32767.0f;     // a draw to [0, 1]
constexpr float kStepSpan = 0.125f;
constexpr float kHalfStepSpan = 0.0625f;
constexpr float kTintScale = 0.003125f;
constexpr float kSizeScale = 5.0f / 256.0f;

// A step of the random walk: one draw, in [-0.0625, 0.0625].
float RandomStep() { return std::rand() * kDrawScale * kStepSpan - kHalfStepSpan; }

}  // namespace

PointSwarmScene::PointSwarmScene() {
    SetSceneState(Texturing::Off, DepthTest::On);
    ready = PreparePoints();
}

bool PointSwarmScene::PreparePoints() {
    points.reset();
    points.reset(new (std::nothrow) std::unique_ptr<float[]>[pointCount]);
    if (!points) return false;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (int32_t i = 0; i < pointCount; ++i) {
        points[i].reset(new (std::nothrow) float[kRecordSize]);
        float* point = points[i].get();
        if (!point) return false;
        // Five draws per point, in this order.
        point[kXSlot] = std::rand() * kScatterScale - 1.0f;
        point[kYSlot] = std::rand() * kScatterScale - 1.0f;
        point[redSlot] = std::rand() * kColourScale;
        point[greenSlot] = std::rand() * kColourScale;
        point[blueSlot] = std::rand() * kColourScale;
    }
    return true;
}

bool PointSwarmScene::Render(const SceneState& state) {
    if (state.trigger1 != 0) ready = false;
    if (!ready) {
        ready = PreparePoints();
        if (!ready) return false;
    }
    ClearToBackground(state);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -6.0f);

    drawnCount = std::min<int32_t>(state.param1, pointCount);
    pointSize = state.param5 * kSizeScale;
    redOffset = state.param6 * kTintScale;
    greenOffset = state.param7 * kTintScale;
    blueOffset = state.param8 * kTintScale;

    // A size of 0 is refused by OpenGL, which keeps the previous size.
    glPointSize(pointSize);
    glBegin(GL_POINTS);
    for (int32_t i = 0; i < drawnCount; ++i) {
        float* point = points[i].get();
        glColor3f(point[redSlot] + redOffset, point[greenSlot] + greenOffset, point[blueSlot] + blueOffset);
        glVertex2f(point[kXSlot], point[kYSlot]);
        // The point is drawn where it stood before this frame's step.
        point[kXSlot] = point[kXSlot] + RandomStep();
        point[kYSlot] = point[kYSlot] + RandomStep();
    }
    glEnd();
    return true;
}
