#include "scenes/SpinningShapesScene.h"

#include <windows.h>
#include <GL/gl.h>

#include "scenes/SceneSetup.h"

namespace {

constexpr float kTriangleStep = 0.2f;  // degrees per frame about Y, added
constexpr float kSquareStep = 0.15f;   // degrees per frame about X, taken away

}  // namespace

SpinningShapesScene::SpinningShapesScene() { SetSceneState(Texturing::Off, DepthTest::On); }

bool SpinningShapesScene::Render(const SceneState& state) {
    ClearToBackground(state);

    glLoadIdentity();
    glTranslatef(-1.5f, 0.0f, -6.0f);
    glRotatef(triangleAngle, 0.0f, 1.0f, 0.0f);
    // Smooth shading blends the corner colours across the face.
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 1.0f, 0.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glEnd();

    glLoadIdentity();
    glTranslatef(1.5f, 0.0f, -6.0f);
    glRotatef(squareAngle, 1.0f, 0.0f, 0.0f);
    glColor3f(0.5f, 0.5f, 1.0f);
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glEnd();

    // After drawing, so the first frame shows both shapes unrotated.
    triangleAngle = triangleAngle + kTriangleStep;
    squareAngle = squareAngle - kSquareStep;
    return true;
}
