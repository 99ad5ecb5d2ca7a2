// The video settings the next display window is created with. Process-wide,
// touched only on the host's UI thread: written by the Video submenu, the F
// key and window creation, read by the submenu text and window creation.
#pragma once

#include <cstdint>

struct DisplaySettings {
    int32_t width = 640;
    int32_t height = 480;
    int32_t colorBits = 16;
    // The next window is full-screen; while a window is open, also tells the
    // teardown to restore the desktop's display mode.
    bool fullscreen = false;
};

extern DisplaySettings displaySettings;
