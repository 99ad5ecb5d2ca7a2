// What a scene drew, seen in the plane six units in front of the viewer where
// the untextured scenes draw: the points it sent down the pipeline (through
// OpenGL's feedback mode) and the colour of a pixel at a scene position.
#pragma once

#include <functional>
#include <vector>

#include "testsupport/GlTestContext.h"

struct DrawnPoint {
    double x, y;     // scene units in the plane z = -6
    float r, g, b;   // the colour given with the vertex
};

// Runs `draw` in feedback mode and returns the points it drew, in order.
// Points outside the view are clipped and do not appear.
std::vector<DrawnPoint> CapturePoints(const std::function<void()>& draw);

// The colour of the back buffer's pixel that shows scene position (x, y) in
// the plane z = -6, under the display's projection.
Rgb PixelAtScenePoint(const GlTestContext& gl, double x, double y);
