/*
 * Clears colour and depth, resets the matrix and reports success.
 */
#include "scenes/BlankScene.h"

#include <windows.h>
#include <GL/gl.h>

bool BlankScene::Render(const SceneState& state) {
    ClearToBackground(state);
    glLoadIdentity();
    return true;
}
