// The process-wide state of the one display window.
#pragma once

#include <windows.h>

#include <memory>

#include "scenes/Scene.h"

// Touched only on the host's UI thread, which owns the window. Zero, false or
// none when the library is loaded. The machine it draws and what it shares
// with the player thread are in handoff/FrameLock.h.
struct DisplaySession {
    HWND window = nullptr;
    HDC deviceContext = nullptr;   // the window's own DC (the class has CS_OWNDC)
    HGLRC renderContext = nullptr; // current on the UI thread while the window is open
    // The main module, under which the class "OpenGL" is registered at each creation.
    HINSTANCE classModule = nullptr;
    // Frames draw only while set: the window is open and not minimised.
    bool active = false;
    bool keys[256] = {};  // key-down flags by virtual-key code
    // Built and replaced by the frame loop; outlives a teardown of the window.
    std::unique_ptr<Scene> currentScene;
};

extern DisplaySession displaySession;
