// A picture in memory: rows from the top, three bytes (red, green, blue) a pixel.
#pragma once

#include <cstdint>
#include <vector>

namespace player {

struct Pixel {
    uint8_t r, g, b;
    bool operator==(const Pixel& other) const { return r == other.r && g == other.g && b == other.b; }
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Image() = default;
    // The multiplication starts in size_t rather than int, so the byte count of a large picture
    // does not overflow int.
    Image(int w, int h, Pixel fill = {0, 0, 0}) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = fill.r;
            rgb[i + 1] = fill.g;
            rgb[i + 2] = fill.b;
        }
    }
    // Rows follow each other without padding: in a picture 10 wide, pixel (2, 1) starts at byte (1
    // * 10 + 2) * 3 = 36. Neither coordinate is checked.
    uint8_t* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    Pixel PixelAt(int x, int y) const {
        const uint8_t* p = At(x, y);
        return {p[0], p[1], p[2]};
    }
};

}  // namespace player
