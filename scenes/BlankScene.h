#pragma once

#include "scenes/Scene.h"

// Mode 0 and every mode without a scene of its own: the background colour alone.
class BlankScene : public Scene {
public:
    bool Render(const SceneState& state) override;
};
