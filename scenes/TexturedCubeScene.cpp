/*
 * Sets up textured, depth-tested drawing once; each frame then clears, places and emits one cube
 * from a constant corner table and moves its three angles on. The base class loads and binds the
 * bitmap, and a frame without a texture ends after the clear.
 */
#include "scenes/TexturedCubeScene.h"

#include <windows.h>
#include <GL/gl.h>

#include "scenes/SceneSetup.h"

namespace {

const char kBitmapPath[] = "Gear/Generators/GlintwheelData/RuloTut6/RuLo.bmp";

struct Corner {
    float s, t;
    float x, y, z;
};

// Four corners per face, in drawing order: front, back, top, bottom, right, left.
constexpr Corner kCubeCorners[24] = {
    {0, 0, -1, -1, 1},  {1, 0, 1, -1, 1},   {1, 1, 1, 1, 1},    {0, 1, -1, 1, 1},
    {1, 0, -1, -1, -1}, {1, 1, -1, 1, -1},  {0, 1, 1, 1, -1},   {0, 0, 1, -1, -1},
    {0, 1, -1, 1, -1},  {0, 0, -1, 1, 1},   {1, 0, 1, 1, 1},    {1, 1, 1, 1, -1},
    {1, 1, -1, -1, -1}, {0, 1, 1, -1, -1},  {0, 0, 1, -1, 1},   {1, 0, -1, -1, 1},
    {1, 0, 1, -1, -1},  {1, 1, 1, 1, -1},   {0, 1, 1, 1, 1},    {0, 0, 1, -1, 1},
    {0, 0, -1, -1, -1}, {1, 0, -1, -1, 1},  {1, 1, -1, 1, 1},   {0, 1, -1, 1, -1},
};

}  // namespace

TexturedCubeScene::TexturedCubeScene() : TexturedScene(kBitmapPath) {
    SetSceneState(Texturing::On, DepthTest::On);
    ready = PrepareTexture();
}

TexturedCubeScene::~TexturedCubeScene() { glDisable(GL_TEXTURE_2D); }

bool TexturedCubeScene::Render(const SceneState& state) {
    ClearToBackground(state);
    glLoadIdentity();
    // Leaving here keeps the angles as they are, so the tumbling starts from 0, 0, 0 in the first
    // frame that has its texture.
    if (!ReadyToDraw()) return false;
    PlaceModel(-5.0f, angleX, angleY, angleZ);
    // No colour is set: the texture takes the context's current colour and
    // texture environment.
    glBegin(GL_QUADS);
    for (const Corner& corner : kCubeCorners) {
        glTexCoord2f(corner.s, corner.t);
        glVertex3f(corner.x, corner.y, corner.z);
    }
    glEnd();
    // Advanced after drawing: the first drawn frame shows the cube unturned.
    angleX += 0.3f;
    angleY += 0.2f;
    angleZ += 0.4f;
    return true;
}
