/*
 * Builds uncompressed bitmap files in memory from a colour function, writes them to disk, and
 * reads textures and pixels back for comparison. Both sides count y from the bottom row, so a
 * picture's (x, y) can be compared directly with a texel's. WriteQuadrantBitmap goes through
 * WriteBitmap24, which gets its bytes from MakeBitmap24.
 */
#include "testsupport/BitmapFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

const char kCubeBitmapPath[] = "Gear/Generators/GlintwheelData/RuloTut6/RuLo.bmp";
const char kStarBitmapPath[] = "Gear/Generators/GlintwheelData/RuloTut9/Star.bmp";
const char kFlagBitmapPath[] = "Gear/Generators/GlintwheelData/RuloTut11/blackqvr.bmp";

const Rgb kLowerLeft{255, 0, 0}, kLowerRight{0, 255, 0}, kUpperLeft{0, 0, 255}, kUpperRight{255, 255, 255};

namespace {

void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    // Lowest byte first: 310 (0x136) in 4 bytes becomes 36 01 00 00.
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> MakeBitmap24(int width, int height, const PixelColour& colour) {
    // Rounds up to a multiple of 4: width 5 needs 15 bytes and gets 16, width 64 needs 192 and
    // stays there.
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = rowBytes * height;
    std::vector<uint8_t> bytes;
    bytes.push_back('B');
    bytes.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header; alone, it is also the offset of
    // the pixels.
    PutLittleEndian(bytes, 54 + pixelBytes, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, 54, 4);
    // A positive height marks the rows as bottom-up, which is why the loop below starts with y =
    // 0.
    for (uint32_t field : {40, width, height}) PutLittleEndian(bytes, field, 4);
    PutLittleEndian(bytes, 1, 2);   // planes
    PutLittleEndian(bytes, 24, 2);  // bits per pixel
    for (uint32_t field : {0u, pixelBytes, 2835u, 2835u, 0u, 0u}) PutLittleEndian(bytes, field, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb pixel = colour(x, y);
            bytes.insert(bytes.end(), {pixel.b, pixel.g, pixel.r});
        }
        bytes.resize(bytes.size() + rowBytes - width * 3, 0);
    }
    return bytes;
}

void WriteBitmap24(const std::filesystem::path& path, int width, int height, const PixelColour& colour) {
    WriteFileBytes(path, MakeBitmap24(width, height, colour));
}

void WriteQuadrantBitmap(const std::filesystem::path& path) {
    WriteBitmap24(path, 64, 64, [](int x, int y) {
        if (y < 32) return x < 32 ? kLowerLeft : kLowerRight;
        return x < 32 ? kUpperLeft : kUpperRight;
    });
}

TextureImage ReadBoundTexture() {
    TextureImage image;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
    image.texels.resize(static_cast<size_t>(image.width) * image.height);
    // The default alignment of 4 would pad rows whose byte length is no multiple of 4, but the
    // vector holds them tightly packed.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!image.texels.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.texels.data());
    return image;
}

bool SameColour(Rgb a, Rgb b, int tolerance) {
    // The bytes are promoted to int before subtracting, so 250 - 255 gives -5 and a difference of
    // 5, not 251.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

void ExpectPixel(const GlTestContext& gl, int x, int y, Rgb expected, int tolerance) {
    Rgb pixel = gl.PixelAt(x, y);
    EXPECT_TRUE(SameColour(pixel, expected, tolerance))
        << "pixel (" << x << ", " << y << ") is " << int(pixel.r) << " " << int(pixel.g) << " " << int(pixel.b)
        << ", expected " << int(expected.r) << " " << int(expected.g) << " " << int(expected.b);
}
