/*
 * Converts a BGRA picture to I420 in one pass over pairs of rows. For each pair BgraToI420 writes
 * two rows of Y, then averages each 2x2 block and derives one U and one V sample from the mean
 * color. The height must be even, because the lower row of a pair is read and written without a
 * check.
 */
#include "player/render/Yuv420.h"

namespace player {
namespace {

// BT.601 limited range in 8-bit fixed point: Y 16 to 235, U and V 16 to 240.
// Every sum fits 16 bits, so the loops run eight pixels to an SSE2 register.
inline uint8_t Luma(const uint8_t* pixel) {
    // White sums to 220 * 255 + 128 = 56228, which shifts down to 219 and gives 235. The sum
    // passes 32767, so it needs the unsigned type.
    return static_cast<uint8_t>(
        (static_cast<uint16_t>(66 * pixel[2] + 129 * pixel[1] + 25 * pixel[0] + 128) >> 8) + 16);
}

// The weights add up to zero, so any gray gives 128. Pure blue gives 28688 >> 8 = 112, hence 240;
// yellow gives -28432 >> 8 = -112, hence 16.
inline uint8_t BlueDifference(int16_t red, int16_t green, int16_t blue) {
    return static_cast<uint8_t>((static_cast<int16_t>(-38 * red - 74 * green + 112 * blue + 128) >> 8) + 128);
}

inline uint8_t RedDifference(int16_t red, int16_t green, int16_t blue) {
    return static_cast<uint8_t>((static_cast<int16_t>(112 * red - 94 * green - 18 * blue + 128) >> 8) + 128);
}

// The mean of the 2x2 pixels' `channel` whose top left is `upper`.
inline int16_t Mean(const uint8_t* upper, const uint8_t* lower, int channel) {
    // Adding 2 rounds to nearest: 10, 11, 11, 11 give 45 >> 2 = 11, not 10.
    return static_cast<int16_t>((upper[channel] + upper[channel + 4] + lower[channel] + lower[channel + 4] + 2) >> 2);
}

}  // namespace

size_t I420Bytes(int width, int height) {
    size_t pixels = static_cast<size_t>(width) * height;
    return pixels + pixels / 2;
}

void BgraToI420(const uint8_t* topRow, ptrdiff_t rowStep, int width, int height, std::vector<uint8_t>& i420) {
    i420.resize(I420Bytes(width, height));
    uint8_t* lumaPlane = i420.data();
    uint8_t* bluePlane = lumaPlane + static_cast<size_t>(width) * height;
    // At 640x480, U starts at byte 307200 and V at 384000, of 460800 in total.
    uint8_t* redPlane = bluePlane + static_cast<size_t>(width / 2) * (height / 2);
    for (int y = 0; y < height; y += 2) {
        const uint8_t* upper = topRow + y * rowStep;
        const uint8_t* lower = upper + rowStep;
        // __restrict promises that the output overlaps nothing else used here, so i420 must not
        // hold the source picture.
        uint8_t* __restrict upperLuma = lumaPlane + static_cast<size_t>(y) * width;
        uint8_t* __restrict lowerLuma = upperLuma + width;
        for (int x = 0; x < width; ++x) {
            upperLuma[x] = Luma(upper + 4 * x);
            lowerLuma[x] = Luma(lower + 4 * x);
        }
        uint8_t* __restrict blue = bluePlane + static_cast<size_t>(y / 2) * (width / 2);
        uint8_t* __restrict red = redPlane + static_cast<size_t>(y / 2) * (width / 2);
        for (int x = 0; x < width / 2; ++x) {
            int16_t meanBlue = Mean(upper + 8 * x, lower + 8 * x, 0);
            int16_t meanGreen = Mean(upper + 8 * x, lower + 8 * x, 1);
            int16_t meanRed = Mean(upper + 8 * x, lower + 8 * x, 2);
            blue[x] = BlueDifference(meanRed, meanGreen, meanBlue);
            red[x] = RedDifference(meanRed, meanGreen, meanBlue);
        }
    }
}

}  // namespace player
