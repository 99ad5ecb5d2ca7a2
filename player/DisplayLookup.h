// Finds the machine's display window among the player's own.
#pragma once

#include <windows.h>

namespace player {

// The machine's display window if it is open: it belongs to the UI thread,
// which created it through the Display command. Null otherwise.
HWND FindDisplayWindow();

// Whether `window` is a display window (of the machine's window class).
bool IsDisplayWindow(HWND window);

}  // namespace player
