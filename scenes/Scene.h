// A scene is one of the display's seven animations. Scenes are built, drawn and
// destroyed only by the frame loop: on the UI thread, with the display's
// rendering context current. They draw the frame's own copy of the drawn
// machine's values, which no Tick changes.
#pragma once

#include <memory>

#include "handoff/SceneState.h"

class Scene {
public:
    // Saves every OpenGL attribute group; the destructor restores them, so
    // what a scene enables ends with it.
    Scene();
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Draws one frame from the state. False when the scene's resources are not
    // prepared and nothing was drawn.
    virtual bool Render(const SceneState& state) = 0;

protected:
    // The scene's resources (records or a texture) are prepared. Scenes with
    // resources set it in construction and keep it in Render.
    bool ready = false;
};

// Clears colour and depth to the state's background colour.
void ClearToBackground(const SceneState& state);

// The scene for `state.mode`, or none when allocating it failed.
std::unique_ptr<Scene> CreateScene(const SceneState& state);
