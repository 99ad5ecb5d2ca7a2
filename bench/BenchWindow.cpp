/*
 * Opens a window with an OpenGL context, runs a callback on its timer and reads a millisecond
 * clock. The constructor creates the window, stores its own pointer in it, then makes the context;
 * a failure at either step leaves `ok_` false. Timer messages arrive through the caller's message
 * loop, and the window procedure uses the stored pointer to find the object and run its callback.
 */
#include "bench/BenchWindow.h"

#include <GL/gl.h>

#include "common/FramePeriod.h"
#include "display/GlContext.h"

namespace bench {
namespace {

const char kClassName[] = "GlintwheelBench";

ATOM RegisterBenchClass(WNDPROC procedure) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass);
}

}  // namespace

BenchWindow::BenchWindow(int width, int height) {
    // Static, so the class is registered once per process: registering the same name again would
    // fail.
    static ATOM registered = RegisterBenchClass(Procedure);
    (void)registered;
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const DWORD extendedStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    RECT rectangle = {0, 0, width, height};
    AdjustWindowRectEx(&rectangle, style, FALSE, extendedStyle);
    window_ = CreateWindowExA(extendedStyle, kClassName, "bench", style, 0, 0, rectangle.right - rectangle.left,
                              rectangle.bottom - rectangle.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window_) return;
    // Messages sent during CreateWindowExA arrive before this, find a null pointer and take the
    // default handling.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (MakeGlContext(window_, GlPixelFormat(16, 16), gl_) != GlContextFailure::None) return;
    ok_ = true;
    ShowWindow(window_, SW_SHOW);
    glViewport(0, 0, width, height);
}

BenchWindow::~BenchWindow() {
    // The context goes first, since giving back the device context needs the window still to
    // exist.
    ReleaseGlContext(window_, gl_);
    if (window_) DestroyWindow(window_);
}

void BenchWindow::StartTimer(std::function<void()> frame) {
    frame_ = std::move(frame);
    SetTimer(window_, 1, kFramePeriodMs, nullptr);
}

LRESULT CALLBACK BenchWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto self = reinterpret_cast<BenchWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_TIMER && self && self->frame_) {
        self->frame_();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

double NowMs() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace bench
