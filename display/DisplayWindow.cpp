#include "display/DisplayWindow.h"

#include "common/FramePeriod.h"

#include "display/DisplaySession.h"
#include "display/DisplaySettings.h"
#include "display/Viewport.h"
#include "display/WindowProc.h"

const char kDisplayTitle[] = "QVR Ziruvoz";

namespace {

const char kClassName[] = "OpenGL";
constexpr UINT_PTR kFrameTimer = 1;

constexpr BYTE kDepthBits = 16;
// The request handed to ChoosePixelFormat and SetPixelFormat. UI thread only;
// the colour and depth fields are filled once, by the first creation that
// obtains a window, so later changes of colorBits reach only full-screen modes.
PIXELFORMATDESCRIPTOR pixelFormat = GlPixelFormat(0, 0);
bool pixelFormatFilled = false;  // UI thread only

// Creation failures: no owner window, so the box shows whatever the state of the display.
void ReportCreationError(const char* text) { MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_ICONEXCLAMATION); }

void ReportShutdownError(const char* text) {
    MessageBoxA(nullptr, text, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION);
}

void ReportReleaseFailure(GlReleaseFailure failure) {
    switch (failure) {
        case GlReleaseFailure::MakeNoneCurrent: ReportShutdownError("Release Of DC And RC Failed."); break;
        case GlReleaseFailure::DeleteContext: ReportShutdownError("Release Rendering Context Failed."); break;
        case GlReleaseFailure::ReleaseDeviceContext: ReportShutdownError("Release Device Context Failed."); break;
    }
}

const char* CreationFailureText(GlContextFailure failure) {
    switch (failure) {
        case GlContextFailure::DeviceContext: return "Can't Create A GL Device Context.";
        case GlContextFailure::ChoosePixelFormat: return "Can't Find A Suitable PixelFormat.";
        case GlContextFailure::SetPixelFormat: return "Can't Set The PixelFormat.";
        case GlContextFailure::CreateContext: return "Can't Create A GL Rendering Context.";
        case GlContextFailure::MakeCurrent: return "Can't Activate The GL Rendering Context.";
        case GlContextFailure::None: break;
    }
    return nullptr;
}

// Tears down the half-built display, then says why creation failed.
bool FailCreation(const char* text) {
    DestroyDisplayWindow();
    ReportCreationError(text);
    return false;
}

bool RegisterDisplayClass() {
    WNDCLASSA windowClass{};
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DisplayWindowProc;
    windowClass.hInstance = displaySession.classModule;
    windowClass.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WINLOGO));
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass) != 0;
}

// A temporary switch of the display mode, not written to the registry.
bool ChangeToFullscreenMode(int32_t width, int32_t height, int32_t colorBits) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = colorBits;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

}  // namespace

static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40 && sizeof(DEVMODEA) == 156, "the records have their Win32 sizes");

bool CreateDisplayWindow(const char* title, int32_t width, int32_t height, int32_t colorBits, bool fullscreen) {
    displaySettings.fullscreen = fullscreen;
    displaySession.classModule = GetModuleHandleA(nullptr);
    if (!RegisterDisplayClass()) {
        // Nothing acquired yet. This is also what a second window meets: the
        // class stays registered while a display window exists.
        ReportCreationError("Failed To Register The Window Class.");
        return false;
    }

    RECT rectangle = {0, 0, width, height};
    DWORD extendedStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    DWORD style = WS_OVERLAPPEDWINDOW;
    if (displaySettings.fullscreen) {
        if (ChangeToFullscreenMode(width, height, colorBits)) {
            ShowCursor(FALSE);
            extendedStyle = WS_EX_APPWINDOW;
            style = WS_POPUP;
        } else if (MessageBoxA(nullptr,
                               "The Requested Fullscreen Mode Is Not Supported By\n"
                               "Your Video Card. Use Windowed Mode Instead?",
                               "QVRZiruvoz", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
            displaySettings.fullscreen = false;
        } else {
            DestroyDisplayWindow();
            MessageBoxA(nullptr, "Program Will Now Close.", "ERROR", MB_OK | MB_ICONERROR);
            return false;
        }
    }
    // Grow the rectangle so that the client area is width by height.
    AdjustWindowRectEx(&rectangle, style, FALSE, extendedStyle);

    displaySession.window = CreateWindowExA(
        extendedStyle, kClassName, title, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
        rectangle.right - rectangle.left, rectangle.bottom - rectangle.top, GetForegroundWindow(), nullptr,
        displaySession.classModule, nullptr);
    if (!displaySession.window) return FailCreation("Window Creation Error.");

    if (!pixelFormatFilled) {
        pixelFormat = GlPixelFormat(static_cast<BYTE>(colorBits), kDepthBits);
        pixelFormatFilled = true;
    }
    GlContextFailure failure = MakeGlContext(displaySession.window, pixelFormat, displaySession.gl);
    if (failure != GlContextFailure::None) return FailCreation(CreationFailureText(failure));

    SetTimer(displaySession.window, kFrameTimer, kFramePeriodMs, nullptr);  // ends with the window
    ShowWindow(displaySession.window, SW_SHOW);
    SetFocus(displaySession.window);
    ResizeViewport(width, height);
    return true;
}

void DestroyDisplayWindow() {
    if (displaySettings.fullscreen) {
        ChangeDisplaySettingsA(nullptr, 0);  // back to the desktop's registered mode
        ShowCursor(TRUE);
    }
    ReleaseGlContext(displaySession.window, displaySession.gl, ReportReleaseFailure);
    if (displaySession.window) {
        if (!DestroyWindow(displaySession.window)) ReportShutdownError("Could Not Release hdWnd.");
        displaySession.window = nullptr;
    }
    if (!UnregisterClassA(kClassName, displaySession.classModule)) {
        ReportShutdownError("Could Not Unregister Class.");
        displaySession.classModule = nullptr;
    }
}

const PIXELFORMATDESCRIPTOR& DisplayPixelFormat() { return pixelFormat; }
