// A window's OpenGL context, made the one way the display makes its own:
// double-buffered RGBA drawn into the window, with the colour and depth bits
// asked for, set on the window's device context through WGL. The display, the
// benchmark's windows and the tests' context all make and release theirs
// here, so that they draw into the same kind of pixel format.
// Inline, so that programs outside the library use it without linking the library's objects.
#pragma once

#include <windows.h>

// The pixel format asked for: no alpha, accumulation, stencil or auxiliary
// buffers, main plane. Constant, so a process-wide copy needs no start-up code.
constexpr PIXELFORMATDESCRIPTOR GlPixelFormat(BYTE colorBits, BYTE depthBits) {
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = colorBits;
    format.cDepthBits = depthBits;
    return format;
}

struct GlContext {
    HDC deviceContext = nullptr;
    HGLRC renderContext = nullptr;  // current on the thread that made it
};

// The step of MakeGlContext that failed, in the order they are taken.
enum class GlContextFailure { None, DeviceContext, ChoosePixelFormat, SetPixelFormat, CreateContext, MakeCurrent };

// Takes the window's device context, sets `format` on it (the nearest format
// the driver has) and makes a new rendering context current on this thread.
// On a failure, what was acquired is left in `context` for its release.
inline GlContextFailure MakeGlContext(HWND window, const PIXELFORMATDESCRIPTOR& format, GlContext& context) {
    context.deviceContext = GetDC(window);
    if (!context.deviceContext) return GlContextFailure::DeviceContext;
    int number = ChoosePixelFormat(context.deviceContext, &format);
    if (number == 0) return GlContextFailure::ChoosePixelFormat;
    if (!SetPixelFormat(context.deviceContext, number, &format)) return GlContextFailure::SetPixelFormat;
    context.renderContext = wglCreateContext(context.deviceContext);
    if (!context.renderContext) return GlContextFailure::CreateContext;
    if (!wglMakeCurrent(context.deviceContext, context.renderContext)) return GlContextFailure::MakeCurrent;
    return GlContextFailure::None;
}

// The step of ReleaseGlContext that failed; it goes on with the next.
enum class GlReleaseFailure { MakeNoneCurrent, DeleteContext, ReleaseDeviceContext };

// Makes no context current, deletes the rendering context and gives the
// device context back, each if it is held, and clears them; `failed`, if
// given, hears of each step that failed.
inline void ReleaseGlContext(HWND window, GlContext& context, void (*failed)(GlReleaseFailure) = nullptr) {
    auto report = [failed](GlReleaseFailure failure) {
        if (failed) failed(failure);
    };
    if (context.renderContext) {
        if (!wglMakeCurrent(nullptr, nullptr)) report(GlReleaseFailure::MakeNoneCurrent);
        if (!wglDeleteContext(context.renderContext)) report(GlReleaseFailure::DeleteContext);
        context.renderContext = nullptr;
    }
    if (context.deviceContext) {
        if (!ReleaseDC(window, context.deviceContext)) report(GlReleaseFailure::ReleaseDeviceContext);
        context.deviceContext = nullptr;
    }
}
