#pragma once

#include <cstdint>
#include <memory>

#include "scenes/Scene.h"

// Mode 1: up to 1000 faintly coloured points scattered over a 2 by 2 square
// six units in front of the viewer, each taking a small random step every
// frame. param1 is the number of points drawn and moved, param5 their size,
// param6 to param8 a tint added to every point; trigger1 scatters them anew.
class PointSwarmScene : public Scene {
public:
    PointSwarmScene();
    bool Render(const SceneState& state) override;

private:
    friend struct PointSwarmScenePeer;  // the tests' view of the point records

    // Allocates the records (releasing any earlier ones), seeds rand() with
    // the time and scatters the points. False when an allocation failed; the
    // records allocated so far stay until the next preparation.
    bool PreparePoints();

    // A point record: x at slot 0, y at slot 1, its colour at the three slots
    // below.
    int32_t redSlot = 2;
    int32_t greenSlot = 3;
    int32_t blueSlot = 4;
    int32_t pointCount = 1000;
    // Recomputed from the state at the start of every drawn frame.
    int32_t drawnCount = 0;
    float pointSize = 0;
    float redOffset = 0;
    float greenOffset = 0;
    float blueOffset = 0;
    // pointCount records of five floats each; an entry never allocated is null.
    std::unique_ptr<std::unique_ptr<float[]>[]> points;
};
