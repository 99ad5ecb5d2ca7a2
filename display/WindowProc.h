#pragma once

#include <windows.h>

// The display window's procedure: keys, activation, close, size, and one frame
// per WM_TIMER. Runs on the UI thread that created the window.
LRESULT CALLBACK DisplayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
