// What the machine's commands and destruction do to the display.
#include "display/Display.h"
#include "display/DisplaySession.h"
#include "display/DisplaySettings.h"
#include "display/DisplayWindow.h"
#include "machine/AboutBox.h"
#include "machine/FrameLock.h"
#include "machine/LibraryInstance.h"

namespace {

constexpr int kAboutTemplate = 101;

// A minimised window does not always get its deactivation first, so ask the
// window as well as `active`.
bool IsMinimised() { return !displaySession.active || IsIconic(displaySession.window); }

}  // namespace

void ShowDisplay(Machine* machine) {
    DisplaySession& session = displaySession;
    session.drawnMachine = machine;
    if (session.window && IsMinimised()) {
        // A second creation would only fail at class registration: bring the
        // existing window back instead; WM_ACTIVATE sets `active` again.
        ShowWindow(session.window, SW_RESTORE);
        SetFocus(session.window);
        return;
    }
    if (session.active) return;
    session.active = true;
    const DisplaySettings& video = displaySettings;
    if (!CreateDisplayWindow(kDisplayTitle, video.width, video.height, video.colorBits, video.fullscreen))
        session.active = false;  // creation has told the user why
}

void ShowAboutBox(Machine* machine) {
    displaySession.drawnMachine = machine;
    // Modal: its message loop keeps dispatching the display's timer, so the
    // display goes on drawing. The result is not used.
    DialogBoxParamA(dllInstance, MAKEINTRESOURCEA(kAboutTemplate), GetForegroundWindow(), AboutDialogProc, 0);
}

void ForgetDrawnMachine(const Machine* machine) {
    FrameLockGuard lock;  // a frame may be reading the machine's SceneState
    if (displaySession.drawnMachine != machine) return;
    displaySession.drawnMachine = nullptr;
    // Frames draw nothing from here on; the window closes on its own thread.
    if (displaySession.window) PostMessageA(displaySession.window, WM_CLOSE, 0, 0);
}
