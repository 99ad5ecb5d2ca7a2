#include "display/WindowProc.h"

#include "display/DisplaySession.h"
#include "display/DisplaySettings.h"
#include "display/DisplayWindow.h"
#include "display/Viewport.h"
#include "handoff/FrameLock.h"

namespace {

constexpr WPARAM kToggleKey = 'F';

void CloseDisplay() {
    DestroyDisplayWindow();
    displaySession.active = false;
    ClearSceneReady();  // the next opening builds a fresh scene
    // A press belongs to the window it was made in: the next one starts with none.
    for (bool& pressed : displaySession.keys) pressed = false;
}

// F: tear down, then re-create with the flag inverted, so that the teardown
// restores the desktop's mode exactly when the old window was full-screen.
// False when the re-creation failed and the display is closed.
bool ToggleFullscreen() {
    DestroyDisplayWindow();
    displaySettings.fullscreen = !displaySettings.fullscreen;
    if (!CreateDisplayWindow(kDisplayTitle, displaySettings.width, displaySettings.height, displaySettings.colorBits,
                             displaySettings.fullscreen)) {
        displaySession.active = false;
        return false;
    }
    ClearSceneReady();  // the old scene belongs to the old rendering context
    return true;
}

// The frame takes FrameLock only to copy what it draws. The keys' teardown and
// re-creation with their message boxes, building the scene, drawing it and the
// buffer swap run without the lock, on the frame's own copy, so a Tick on the
// player thread never waits for them and never changes what a frame draws.
void RunFrame() {
    DisplaySession& session = displaySession;
    if (!session.active) {
        // Minimised: nothing is drawn, but a deleted drawn machine still closes the window.
        if (!IsDrawingAMachine()) CloseDisplay();
        return;
    }
    if (session.keys[kToggleKey]) {
        session.keys[kToggleKey] = false;
        if (!ToggleFullscreen()) return;
    }
    // Read again: the new window's activation during creation sets it.
    if (!session.active) return;
    if (session.keys[VK_ESCAPE]) {
        session.keys[VK_ESCAPE] = false;
        CloseDisplay();  // the scene object stays until the next frame that draws
        return;
    }
    const FrameCopy frame = TakeFrameCopy();
    if (!frame.machineDrawn) {
        CloseDisplay();  // the drawn machine was deleted
        return;
    }
    if (frame.buildScene) {
        delete session.currentScene;  // the old one goes before the new one is built
        session.currentScene = CreateScene(frame.state).release();
        if (!session.currentScene) ClearSceneReady();  // none: try again next frame
    }
    if (session.currentScene) session.currentScene->Render(frame.state);
    SwapBuffers(session.gl.deviceContext);
}

}  // namespace

LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            ResizeViewport(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_ACTIVATE:
            // A deactivation of a window that is not minimised also sets it:
            // the display keeps drawing while another window has the focus.
            displaySession.active = HIWORD(wParam) == 0;
            return 0;
        case WM_CLOSE:
            CloseDisplay();
            return 0;
        case WM_KEYDOWN:
            if (wParam < 256) displaySession.keys[wParam] = true;
            return 0;
        case WM_KEYUP:
            return 0;  // the press stays until a frame has acted on it
        case WM_SYSCOMMAND:
            // Keep the screen saver and monitor power-saving away.
            if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
            break;
        case WM_TIMER:
            RunFrame();  // whatever the timer identifier
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
