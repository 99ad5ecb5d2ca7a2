#include "display/WindowProc.h"

#include "display/DisplaySession.h"
#include "display/DisplaySettings.h"
#include "display/DisplayWindow.h"
#include "display/Viewport.h"
#include "machine/FrameLock.h"
#include "machine/Machine.h"

namespace {

constexpr WPARAM kToggleKey = 'F';

void CloseDisplay() {
    DestroyDisplayWindow();
    displaySession.active = false;
    sceneReady = false;  // the next opening builds a fresh scene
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
    sceneReady = false;  // the old scene belongs to the old rendering context
    return true;
}

// Everything a frame does happens under FrameLock, so Tick never changes the
// SceneState while a scene is built or drawn from it.
void RunFrame() {
    FrameLockGuard lock;
    DisplaySession& session = displaySession;
    // No drawn machine: it was deleted and a WM_CLOSE is on its way.
    if (!session.active || !session.drawnMachine) return;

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
    const SceneState& state = session.drawnMachine->sceneState;
    if (!sceneReady) {
        session.currentScene.reset();  // the old one goes before the new one is built
        session.currentScene = CreateScene(state);
        sceneReady = session.currentScene != nullptr;  // none: try again next frame
    }
    if (session.currentScene) session.currentScene->Render(state);
    SwapBuffers(session.deviceContext);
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
        case WM_KEYUP:
            if (wParam < 256) displaySession.keys[wParam] = message == WM_KEYDOWN;
            return 0;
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
