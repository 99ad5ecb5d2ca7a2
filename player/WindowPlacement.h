// Where the player's window goes beside the display window, which opens at
// the desktop's top-left corner: to its right, or else below it, always
// inside the work area, so the display never hides the player's menu while
// there is room for both.
#pragma once

#include <windows.h>

namespace player {

// The display window's frame for a client area of `width` x `height` at the
// desktop's corner, as the display opens it windowed.
RECT DisplayFrameFor(int width, int height);

// The player's window of `size` placed beside `display`, within `workArea`:
// right of it at its top if it fits, else below it at the left, else in the
// work area's bottom-right corner, where the least of it is under the
// display. A window larger than the work area is cut down to it.
RECT PlaceBeside(const RECT& display, SIZE size, const RECT& workArea);

}  // namespace player
