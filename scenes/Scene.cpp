#include "scenes/Scene.h"

#include <windows.h>
#include <GL/gl.h>

Scene::Scene() { glPushAttrib(GL_ALL_ATTRIB_BITS); }

// Under a rendering context other than the one the scene was built in (after a
// reopening or a toggle) the stack is empty: OpenGL records an underflow and
// changes nothing.
Scene::~Scene() { glPopAttrib(); }

void ClearToBackground(const SceneState& state) {
    // Each channel is widened to double, scaled by 1/255 and rounded to single.
    constexpr double kChannelScale = 1.0 / 255.0;
    glClearColor(static_cast<float>(state.red * kChannelScale),
                 static_cast<float>(state.green * kChannelScale),
                 static_cast<float>(state.blue * kChannelScale), 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
