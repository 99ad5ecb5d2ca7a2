#pragma once

#include <cstdint>

#include "scenes/TexturedScene.h"

// Mode 5: fifty textured, randomly coloured star quads on circles in one
// tilted plane, blended additively over the background. param1 tilts the
// plane, param2 spins the quads, param3 draws the stars inwards and param4
// makes them orbit.
class StarFieldScene : public TexturedScene {
public:
    static constexpr uint32_t kStarCount = 50;

    StarFieldScene();
    bool Render(const SceneState& state) override;

private:
    friend struct StarFieldScenePeer;  // the tests' view of the stars

    struct Star {
        int32_t red, green, blue;  // 0 to 255
        float distance;            // radius of the star's circle
        float orbitAngle;          // degrees about Y, never reduced modulo 360
    };

    // Fixed at construction: false draws one spun quad per star; true would
    // draw, before each star, an unspun quad in the colour of star 49 - i.
    bool drawPartner = false;
    Star stars[kStarCount];
    float viewDepth = -15;  // Z translation of the whole field
    float planeTilt = 90;   // degrees about X, from param1 in every drawn frame
    float quadSpin = 0;     // degrees about Z, never reduced modulo 360
    uint32_t starIndex = 0;  // the star the construction's or Render's loop is on
};
