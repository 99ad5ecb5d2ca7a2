// One rendered frame's pixels, four bytes a pixel (blue, green, red, unused),
// in the row order they were read in: OpenGL reads from the bottom, GDI from
// the top. Kept that way to the encoder, which takes rows in either order, so
// a frame is copied once, from the display into the writer's queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace player {

struct FrameBytes {
    uint64_t number = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
    bool rowsFromBottom = false;

    // The top row, and the step in bytes from one row to the next one down.
    const uint8_t* TopRow() const {
        return rowsFromBottom ? &bgra[static_cast<size_t>(height - 1) * width * 4] : bgra.data();
    }
    ptrdiff_t RowStep() const {
        ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * 4;
        return rowsFromBottom ? -rowBytes : rowBytes;
    }
};

}  // namespace player
