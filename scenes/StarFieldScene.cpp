#include "scenes/StarFieldScene.h"

#include <windows.h>
#include <GL/gl.h>

#include "scenes/Random.h"
#include "scenes/SceneSetup.h"

namespace {

const char kBitmapPath[] = "Gear/Generators/GlintwheelData/RuloTut9/Star.bmp";

constexpr float kStartRadiusStep = 0.02f;  // times 5: star i starts at about i/10
constexpr float kTiltPerUnit = 360.0f / 65535.0f;
constexpr float kOrbitRatePerStar = 0.02f;
constexpr double kWrapDistance = 5;

int RandomChannel() { return std::rand() % 256; }

void DrawStarQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
}

}  // namespace

StarFieldScene::StarFieldScene() : TexturedScene(kBitmapPath) {
    // No depth test, so the quads blend in drawing order; additive, so black
    // in the star bitmap adds nothing.
    SetSceneState(Texturing::On, DepthTest::Off);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_BLEND);
    for (starIndex = 0; starIndex < kStarCount; ++starIndex) {
        Star& star = stars[starIndex];
        star.orbitAngle = 0;
        star.distance = static_cast<float>(starIndex * double{kStartRadiusStep} * 5.0);
        star.red = RandomChannel();
        star.green = RandomChannel();
        star.blue = RandomChannel();
    }
    ready = PrepareTexture();
}

bool StarFieldScene::Render(const SceneState& state) {
    ClearToBackground(state);
    if (!ReadyToDraw()) return false;
    planeTilt = static_cast<float>(state.param1 * double{kTiltPerUnit});
    // Integer divisions: each step is 0 below half (a tenth for the orbit) of
    // the parameter's range and a whole number above.
    const int spinStep = 2 * state.param2 / 65535;
    const int driftStep = 2 * state.param3 / 65535;
    const int orbitStep = 10 * state.param4 / 65535;
    glBindTexture(GL_TEXTURE_2D, texture);
    for (starIndex = 0; starIndex < kStarCount; ++starIndex) {
        Star& star = stars[starIndex];
        // Out to the star's place on its circle, then turned back to face the viewer.
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, viewDepth);
        glRotatef(planeTilt, 1.0f, 0.0f, 0.0f);
        glRotatef(star.orbitAngle, 0.0f, 1.0f, 0.0f);
        glTranslatef(star.distance, 0.0f, 0.0f);
        glRotatef(-star.orbitAngle, 0.0f, 1.0f, 0.0f);
        glRotatef(-planeTilt, 1.0f, 0.0f, 0.0f);
        if (drawPartner) {
            const Star& partner = stars[kStarCount - 1 - starIndex];
            glColor4ub(partner.red, partner.green, partner.blue, 255);
            DrawStarQuad();
        }
        glRotatef(quadSpin, 0.0f, 0.0f, 1.0f);
        glColor4ub(star.red, star.green, star.blue, 255);
        DrawStarQuad();

        quadSpin = static_cast<float>(double{quadSpin} + spinStep);
        star.orbitAngle = static_cast<float>(double{star.orbitAngle} + orbitStep * starIndex * double{kOrbitRatePerStar});
        star.distance = static_cast<float>(double{star.distance} - driftStep);
        // Exactly 0 stays; only a star past the centre reappears further out.
        if (star.distance < 0) {
            star.distance = static_cast<float>(double{star.distance} + kWrapDistance);
            star.red = RandomChannel();
            star.green = RandomChannel();
            star.blue = RandomChannel();
        }
    }
    return true;
}
