// Bitmaps and texture read-back for the loader's and the textured scenes'
// tests: bitmap files the tests make themselves, and the texels OpenGL ended
// up with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "testsupport/Files.h"
#include "testsupport/GlTestContext.h"

// The scenes' bitmap paths, relative to the working directory.
extern const char kCubeBitmapPath[];
extern const char kStarBitmapPath[];
extern const char kFlagBitmapPath[];

// The colour of the picture at (x, y), y counted from the bottom row.
using PixelColour = std::function<Rgb(int x, int y)>;

// A 24-bit bitmap, bottom-up, rows padded to 4 bytes, as bytes or as a file
// (folders are created).
std::vector<uint8_t> MakeBitmap24(int width, int height, const PixelColour& colour);
void WriteBitmap24(const std::filesystem::path& path, int width, int height, const PixelColour& colour);

// 64 by 64 in four plain quadrants: red lower left, green lower right, blue
// upper left, white upper right. Where a quadrant lands shows how a scene
// maps the texture.
void WriteQuadrantBitmap(const std::filesystem::path& path);
extern const Rgb kLowerLeft, kLowerRight, kUpperLeft, kUpperRight;

// The level-0 image of the texture bound to GL_TEXTURE_2D.
struct TextureImage {
    int width = 0, height = 0;
    std::vector<Rgb> texels;  // row 0 (t = 0) first
    Rgb At(int x, int y) const { return texels[static_cast<size_t>(y) * width + x]; }
};
TextureImage ReadBoundTexture();

bool SameColour(Rgb a, Rgb b, int tolerance = 0);
// Fails the current test with the pixel's place when it is not the expected colour.
void ExpectPixel(const GlTestContext& gl, int x, int y, Rgb expected, int tolerance = 8);
