#pragma once

#include "scenes/Scene.h"

// Mode 2: a triangle with red, green and blue corners spinning about its
// vertical axis left of centre, and a pale blue square tumbling about its
// horizontal axis right of it. Reads only the background colour of the state.
class SpinningShapesScene : public Scene {
public:
    SpinningShapesScene();
    bool Render(const SceneState& state) override;

private:
    friend struct SpinningShapesScenePeer;  // the tests' view of the angles

    // Degrees, advanced after each frame is drawn: running single-precision
    // sums, never reduced modulo 360.
    float triangleAngle = 0;
    float squareAngle = 0;
};
