// What the three textured scenes (cube, star field, flag) share: the bitmap
// each draws with, its texture, the preparation step that loads it and the
// texture's release when the scene ends. Each scene's construction keeps its
// own order of state calls and ends with `ready = PrepareTexture()`.
#pragma once

#include <cstdint>

#include "scenes/Scene.h"

class TexturedScene : public Scene {
protected:
    // `bitmapPath` is relative to the working directory, which is the host's;
    // the text must outlive the scene.
    explicit TexturedScene(const char* bitmapPath) : bitmapPath_(bitmapPath) {}
    // Deletes the scene's copy of its bitmap, then the base restores the attributes.
    ~TexturedScene() override;

    // Loads the scene's bitmap into `texture`: true once it is there.
    bool PrepareTexture();
    // Render's readiness check: while the bitmap is missing it is tried again,
    // every frame. False: nothing more may be drawn in this frame.
    bool ReadyToDraw();
    // Places the model `depth` units along Z, turned by the angles in degrees
    // about X, then Y, then Z, with the scene's texture bound.
    void PlaceModel(float depth, float angleX, float angleY, float angleZ) const;

    uint32_t texture = 0;  // generated on the first load attempt, then reused

private:
    friend struct TexturedScenePeer;  // the tests' view of the texture

    const char* bitmapPath_;
};
