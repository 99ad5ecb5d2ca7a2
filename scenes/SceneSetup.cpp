/*
 * Sets the OpenGL state that scenes share; it only ever switches texturing and depth testing on,
 * so Off leaves either as it was.
 */
#include "scenes/SceneSetup.h"

#include <windows.h>
#include <GL/gl.h>

void SetSceneState(Texturing texturing, DepthTest depthTest) {
    const bool textured = texturing == Texturing::On;
    if (textured) glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, textured ? 0.5f : 0.0f);
    glClearDepth(1.0);
    if (depthTest == DepthTest::On) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}
