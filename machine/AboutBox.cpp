#include "machine/AboutBox.h"

#include "machine/LibraryInstance.h"

// GLINTWHEEL_VERSION is the project's version, given by the build.
const char kAboutText[] =
    "QVR Glintwheel\r\n"
    "version " GLINTWHEEL_VERSION "\r\n"
    "\r\n"
    "by The Kestrel Loom\r\n"
    "\r\n"
    "In the display window:\r\n"
    "F  full screen / windowed\r\n"
    "Esc  close";

namespace {
constexpr int kAboutTemplate = 101;
constexpr int kCreditsControl = 1001;
}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemTextA(dialog, kCreditsControl, kAboutText);
            return TRUE;
        case WM_SHOWWINDOW:
            return TRUE;
        case WM_COMMAND:
            // Only OK (or Enter) ends the box; Esc arrives as IDCANCEL and is ignored.
            if (LOWORD(wParam) != IDOK) return FALSE;
            EndDialog(dialog, 1);
            return TRUE;
        case WM_CLOSE:
            EndDialog(dialog, 1);
            return FALSE;
    }
    return FALSE;
}

void ShowAboutBox() {
    // The box's result is not used.
    DialogBoxParamA(dllInstance, MAKEINTRESOURCEA(kAboutTemplate), GetForegroundWindow(), AboutDialogProc, 0);
}
