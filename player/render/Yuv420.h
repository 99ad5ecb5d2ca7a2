// Frames as an H.264 encoder takes them: 4:2:0 YUV in three planes (I420:
// all of Y, then U and V at half the width and height), BT.601 limited range,
// as ffmpeg makes yuv420p of BGRA. Converted by the player, a frame reaches
// the encoder in 1.5 bytes a pixel instead of 4 and the encoder's own
// single-threaded conversion is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace player {

// The bytes of a `width` x `height` frame in I420; both even.
size_t I420Bytes(int width, int height);

// `height` rows of `width` pixels of four bytes (blue, green, red, unused),
// the top one at `topRow`, each `rowStep` bytes after the one above (negative
// for a picture stored from the bottom), into `i420`, resized to I420Bytes.
// Each U and V sample is of the 2x2 pixels it covers.
void BgraToI420(const uint8_t* topRow, ptrdiff_t rowStep, int width, int height, std::vector<uint8_t>& i420);

}  // namespace player
