// A real OpenGL context for scene tests: a small window of the test's own with
// the display's projection, and read-back of what was drawn.
#pragma once

#include <windows.h>
#include <GL/gl.h>

#include <cstdint>

#include "display/GlContext.h"
#include "handoff/SceneState.h"

struct Rgb {
    uint8_t r, g, b;
};

// Where the test's window stands: a bare popup at the screen's corner by
// default; `framed` puts a title bar and borders around the client area.
struct GlTestPlacement {
    int x = 0;
    int y = 0;
    bool framed = false;
};

class GlTestContext {
public:
    // Creates the window with a client area of this size and makes its
    // context current on this thread.
    GlTestContext(int width = 160, int height = 120, GlTestPlacement placement = {});
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool Ok() const { return ok_; }
    HWND Window() const { return window_; }
    void Present() const { SwapBuffers(gl_.deviceContext); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The colour at (x, y) of the back buffer, y counted from the bottom.
    Rgb PixelAt(int x, int y) const;
    // Finishes the frame (glFinish) so that read-back sees it.
    void Finish() const { glFinish(); }

private:
    int width_, height_;
    HWND window_ = nullptr;
    GlContext gl_;
    bool ok_ = false;  // every step of making the context succeeded
};

// A SceneState with every field zero and the given mode.
SceneState StateWithMode(uint8_t mode);
