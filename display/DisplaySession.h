// The process-wide state of the one display window.
#pragma once

#include <windows.h>

#include <memory>

#include "scenes/Scene.h"

class Machine;

// Touched only on the host's UI thread, which owns the window, except where a
// field says otherwise. Zero, false or none when the library is loaded.
struct DisplaySession {
    HWND window = nullptr;
    HDC deviceContext = nullptr;   // the window's own DC (the class has CS_OWNDC)
    HGLRC renderContext = nullptr; // current on the UI thread while the window is open
    // The main module, under which the class "OpenGL" is registered at each creation.
    HINSTANCE classModule = nullptr;
    // Frames draw only while set: the window is open and not minimised.
    bool active = false;
    bool keys[256] = {};  // key-down flags by virtual-key code
    // Whose SceneState the frames draw; not owned. Set by Display and About;
    // also cleared, under FrameLock, by that machine's destruction on any thread.
    Machine* drawnMachine = nullptr;
    // Built and replaced by the frame loop; outlives a teardown of the window.
    std::unique_ptr<Scene> currentScene;
};

extern DisplaySession displaySession;
