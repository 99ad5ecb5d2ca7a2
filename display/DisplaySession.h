// The process-wide state of the one display window.
#pragma once

#include <windows.h>

#include "display/GlContext.h"
#include "scenes/Scene.h"

// Touched only on the host's UI thread, which owns the window. Zero, false or
// none when the library is loaded. The machine it draws and what it shares
// with the player thread are in handoff/FrameLock.h.
// Plain data without a destructor: the library has no C runtime start-up to
// run constructors or destructors of process-wide objects (resources/CMakeLists.txt),
// so nothing of it runs when the library is unloaded.
struct DisplaySession {
    HWND window = nullptr;
    // The window's own DC (the class has CS_OWNDC) and the rendering context,
    // current on the UI thread while the window is open.
    GlContext gl;
    // The main module, under which the class "OpenGL" is registered at each creation.
    HINSTANCE classModule = nullptr;
    // Frames draw only while set: the window is open and not minimised.
    bool active = false;
    // Presses by virtual-key code that no frame has acted on yet: set by each
    // key-down (a held key's repeats too), cleared by the frame that acts on
    // it and by a close. A key-up leaves it, so that a tap released before the
    // next frame still counts.
    bool keys[256] = {};
    // Owned; built, destroyed and replaced only by the frame loop. Outlives a
    // teardown of the window.
    Scene* currentScene = nullptr;
};

extern DisplaySession displaySession;
