#pragma once

#include <windows.h>

// The credits shown in control 1001 of the About box.
extern const char kAboutText[];

// The dialog procedure of the About box (template 101). UI thread.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
