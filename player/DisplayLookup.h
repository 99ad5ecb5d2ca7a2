#pragma once

#include <windows.h>

namespace player {

// The machine's display window if it is open: it belongs to the UI thread,
// which created it through the Display command. Null otherwise.
HWND FindDisplayWindow();

}  // namespace player
