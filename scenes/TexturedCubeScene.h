#pragma once

#include "scenes/TexturedScene.h"

// Mode 4: a cube of edge 2 with the same bitmap on all six faces, tumbling
// about X, Y and Z by fixed steps per drawn frame. Reads only the background
// colour of the state.
class TexturedCubeScene : public TexturedScene {
public:
    TexturedCubeScene();
    ~TexturedCubeScene() override;
    bool Render(const SceneState& state) override;

private:
    friend struct TexturedCubeScenePeer;  // the tests' view of the angles

    // Rotations in degrees: running single-precision sums, never reduced
    // modulo 360.
    float angleX = 0;
    float angleY = 0;
    float angleZ = 0;
};
