#include "player/WindowPlacement.h"

#include <algorithm>

namespace player {

RECT DisplayFrameFor(int width, int height) {
    // The display window's own styles when it opens windowed.
    RECT frame = {0, 0, width, height};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
    OffsetRect(&frame, -frame.left, -frame.top);
    return frame;
}

RECT PlaceBeside(const RECT& display, SIZE size, const RECT& workArea) {
    LONG width = std::min(size.cx, workArea.right - workArea.left);
    LONG height = std::min(size.cy, workArea.bottom - workArea.top);
    // A corner that keeps the whole window inside the work area.
    auto inside = [&](LONG left, LONG top) {
        left = std::max(workArea.left, std::min(left, workArea.right - width));
        top = std::max(workArea.top, std::min(top, workArea.bottom - height));
        return RECT{left, top, left + width, top + height};
    };
    if (display.right + width <= workArea.right) return inside(display.right, display.top);
    if (display.bottom + height <= workArea.bottom) return inside(workArea.left, display.bottom);
    return inside(workArea.right, workArea.bottom);
}

}  // namespace player
