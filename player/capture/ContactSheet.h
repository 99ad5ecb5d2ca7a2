// One picture that shows several captured frames side by side, each with a
// label underneath.
#pragma once

#include <string>
#include <vector>

#include "player/capture/Image.h"

namespace player {

struct SheetFrame {
    Image frame;
    std::string label;  // printable ASCII; one line
};

// Lays the frames out left to right, top to bottom, `columns` to a row, each
// scaled to `cellWidth` pixels wide (keeping its proportions) with its label
// below. Frames may differ in size; the tallest sets the height of every cell.
Image ComposeContactSheet(const std::vector<SheetFrame>& frames, int columns, int cellWidth);

}  // namespace player
