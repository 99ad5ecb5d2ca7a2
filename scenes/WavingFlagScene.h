#pragma once

#include <cstdint>

#include "scenes/TexturedScene.h"

// Mode 6: a textured sheet of 44 by 44 quads whose heights form one sine
// period across its width; the wave moves on one column every second frame
// and param5, param6 and param7 turn the sheet about X, Y and Z. Back faces
// are filled, front faces drawn as lines.
class WavingFlagScene : public TexturedScene {
public:
    static constexpr int kGridPoints = 45;  // corners per side: 44 quads

    WavingFlagScene();
    bool Render(const SceneState& state) override;

private:
    friend struct WavingFlagScenePeer;  // the tests' view of the grid and counters

    struct GridPoint {
        float x, y, z;
    };

    // Every column takes the height of the next; column 44 takes column 0's.
    void ShiftWave();

    GridPoint grid[kGridPoints][kGridPoints];  // [column along X][row along Y]
    int32_t shiftCounter = 0;  // drawn frames towards the next wave shift
    // Rotations in degrees, never reduced modulo 360.
    float angleX = 0;
    float angleY = 0;
    float angleZ = 0;
    float heldZ = 0;  // column 0's height while its row is shifted
};
