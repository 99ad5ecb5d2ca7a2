// What the machine's "Display" command does to the display.
#include "display/Display.h"
#include "display/DisplaySession.h"
#include "display/DisplaySettings.h"
#include "display/DisplayWindow.h"

namespace {

// A minimised window does not always get its deactivation first, so ask the
// window as well as `active`.
bool IsMinimised() { return !displaySession.active || IsIconic(displaySession.window); }

}  // namespace

void ShowDisplay() {
    DisplaySession& session = displaySession;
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
