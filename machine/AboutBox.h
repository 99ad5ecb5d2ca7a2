#pragma once

#include <windows.h>

// The credits shown in control 1001 of the About box.
extern const char kAboutText[];

// The dialog procedure of the About box (template 101). UI thread.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The "About" command, on the UI thread: shows the box modally, owned by the
// foreground window. Its message loop keeps dispatching the display's timer,
// so the display goes on drawing. Returns when the box closes.
void ShowAboutBox();
