#include "scenes/WavingFlagScene.h"

#include <windows.h>
#include <GL/gl.h>

#include <cmath>

#include "scenes/SceneSetup.h"

namespace {

const char kBitmapPath[] = "Gear/Generators/GlintwheelData/RuloTut11/blackqvr.bmp";

constexpr int kQuads = WavingFlagScene::kGridPoints - 1;
constexpr float kGridStep = 0.2f;
constexpr double kGridOrigin = 4.5;
// The wave runs 40 degrees per grid unit: one period over the 45 columns.
constexpr double kDegreesPerUnit = 40;
constexpr float kTurnsPerDegree = 1.0f / 360.0f;
constexpr double kFullTurn = 6.283185308;  // a little above 2 pi
constexpr float kTexturePerQuad = 1.0f / 44.0f;
constexpr float kDegreesPerRateUnit = 1.0f / 255.0f;  // per frame, for each unit of param5 to param7
constexpr int kFramesPerShift = 2;

}  // namespace

WavingFlagScene::WavingFlagScene() : TexturedScene(kBitmapPath) {
    SetSceneState(Texturing::On, DepthTest::On);
    glPolygonMode(GL_BACK, GL_FILL);
    glPolygonMode(GL_FRONT, GL_LINE);
    for (int i = 0; i < kGridPoints; ++i) {
        const double height =
            std::sin(i * double{kGridStep} * kDegreesPerUnit * double{kTurnsPerDegree} * kFullTurn);
        for (int j = 0; j < kGridPoints; ++j) {
            GridPoint& point = grid[i][j];
            point.x = static_cast<float>(i * double{kGridStep} - kGridOrigin);
            point.y = static_cast<float>(j * double{kGridStep} - kGridOrigin);
            point.z = static_cast<float>(height);
        }
    }
    ready = PrepareTexture();
}

void WavingFlagScene::ShiftWave() {
    for (int j = 0; j < kGridPoints; ++j) {
        heldZ = grid[0][j].z;
        for (int i = 0; i < kQuads; ++i) grid[i][j].z = grid[i + 1][j].z;
        grid[kQuads][j].z = heldZ;
    }
}

bool WavingFlagScene::Render(const SceneState& state) {
    ClearToBackground(state);
    glLoadIdentity();
    if (!ReadyToDraw()) return false;
    PlaceModel(-12.0f, angleX, angleY, angleZ);
    // The texture spans the sheet, s along X and t along Y. No colour is set:
    // it takes the context's current colour and texture environment.
    glBegin(GL_QUADS);
    for (int i = 0; i < kQuads; ++i) {
        for (int j = 0; j < kQuads; ++j) {
            const int corners[4][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}};
            for (const auto& corner : corners) {
                const GridPoint& point = grid[corner[0]][corner[1]];
                glTexCoord2f(corner[0] * kTexturePerQuad, corner[1] * kTexturePerQuad);
                glVertex3f(point.x, point.y, point.z);
            }
        }
    }
    glEnd();
    // The wave of construction shows for three frames, every later position for two.
    if (shiftCounter == kFramesPerShift) {
        ShiftWave();
        shiftCounter = 0;
    }
    shiftCounter += 1;
    angleX = static_cast<float>(double{angleX} + state.param5 * double{kDegreesPerRateUnit});
    angleY = static_cast<float>(double{angleY} + state.param6 * double{kDegreesPerRateUnit});
    angleZ = static_cast<float>(double{angleZ} + state.param7 * double{kDegreesPerRateUnit});
    return true;
}
