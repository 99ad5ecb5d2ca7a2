/*
 * Opens a visible window, makes an OpenGL context for it and reads single pixels back from the
 * back buffer. The constructor stops at the first failed step and leaves ok_ false, so a test has
 * to check Ok() before drawing.
 */
#include "testsupport/GlTestContext.h"

#include "display/GlContext.h"
#include "display/Viewport.h"

namespace {

const char kClassName[] = "GlintwheelSceneTest";

ATOM RegisterTestClass() {
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass);
}

}  // namespace

GlTestContext::GlTestContext(int width, int height, GlTestPlacement placement) : width_(width), height_(height) {
    // A static local, so the class is registered once per process however many contexts are made;
    // registering the same name again would fail.
    static ATOM registered = RegisterTestClass();
    (void)registered;
    const DWORD style = (placement.framed ? WS_OVERLAPPEDWINDOW : WS_POPUP) | WS_VISIBLE;
    RECT frame = {0, 0, width, height};
    // Grows the rectangle outwards from the client area, so left and top can become negative and
    // the window's size is taken as differences.
    AdjustWindowRect(&frame, style, FALSE);
    window_ = CreateWindowExA(0, kClassName, "GL test", style, placement.x, placement.y, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window_) return;
    if (MakeGlContext(window_, GlPixelFormat(24, 16), gl_) != GlContextFailure::None) return;
    ok_ = true;
    glReadBuffer(GL_BACK);
    ResizeViewport(width, height);
}

GlTestContext::~GlTestContext() {
    ReleaseGlContext(window_, gl_);
    if (window_) DestroyWindow(window_);
}

Rgb GlTestContext::PixelAt(int x, int y) const {
    uint8_t pixel[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

SceneState StateWithMode(uint8_t mode) {
    SceneState state{};
    state.mode = mode;
    return state;
}
