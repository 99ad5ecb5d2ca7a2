/*
 * Checks window capture and PNG writing on real output: a pattern drawn with OpenGL is read back
 * through CaptureClientArea, and a written file is decoded again with stb_image. DrawQuarters and
 * PumpMessages drive the capture test's loop until the pattern is on the screen. Refusals are
 * tested too, by the start of their error text.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>

#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "player/capture/Capture.h"
#include "testsupport/GlTestContext.h"

namespace player {
namespace {

// Blue all over with a red top-left quarter, then presented.
void DrawQuarters(const GlTestContext& gl) {
    const int width = gl.Width(), height = gl.Height();
    glClearColor(0, 0, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // For 200 x 150 this covers OpenGL rows 75 to 149, which are image rows 0 to 74; a capture
    // that came out upside down would show the red at the bottom.
    glScissor(0, height / 2, width / 2, height - height / 2);  // OpenGL counts rows from the bottom
    glClearColor(1, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    gl.Present();
    glFinish();
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

const Pixel kRed = {255, 0, 0}, kBlue = {0, 0, 255};

TEST(Capture, CopiesWhatOpenGlDrewInTheClientArea) {
    const int width = 200, height = 150;
    // A framed window, as the display has: the capture must find the client
    // area inside the frame. Away from the corner where other tests draw.
    GlTestContext window(width, height, {900, 500, true});
    ASSERT_TRUE(window.Ok());
    PumpMessages();
    Image image;
    std::string error;
    // The X server shows a presented frame a little after SwapBuffers returns.
    DWORD deadline = GetTickCount() + 20000;
    // The quarters are redrawn on each pass because the back buffer's contents are undefined after
    // a swap. One red and one blue pixel end the wait; the deadline ends it too, and the checks
    // below then report what was captured.
    do {
        DrawQuarters(window);
        PumpMessages();
        ASSERT_TRUE(CaptureClientArea(window.Window(), image, error)) << error;
    } while (!(image.PixelAt(10, 10) == kRed && image.PixelAt(width - 10, height - 10) == kBlue) &&
             GetTickCount() < deadline);
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    // Rows from the top, and nothing of the frame or title bar.
    for (auto [x, y, colour] : {std::tuple{0, 0, kRed}, {width / 2 - 1, height / 2 - 1, kRed},
                                {width / 2, height / 2 - 1, kBlue}, {width / 2 - 1, height / 2, kBlue},
                                {width - 1, 0, kBlue}, {0, height - 1, kBlue}, {width - 1, height - 1, kBlue}}) {
        Pixel p = image.PixelAt(x, y);
        EXPECT_TRUE(p == colour) << "at " << x << "," << y << ": " << int(p.r) << " " << int(p.g) << " "
                                 << int(p.b);
    }
}

TEST(Capture, RefusesAWindowThatIsGone) {
    // A popup of a system class, so none has to be registered. After DestroyWindow the handle
    // keeps its value but names no window.
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    DestroyWindow(window);
    Image image;
    std::string error;
    EXPECT_FALSE(CaptureClientArea(window, image, error));
    EXPECT_EQ(error.rfind("cannot capture the window: ", 0), 0u) << error;
}

TEST(Png, WritesAFileThatReadsBackTheSame) {
    Image image(7, 5, {10, 20, 30});
    uint8_t* corner = image.At(6, 4);
    // Only the last pixel differs, in three unequal channels, so flipped rows or swapped channels
    // show. A row is 21 bytes, which padding to 4 would change.
    corner[0] = 200, corner[1] = 100, corner[2] = 50;
    const char path[] = "capture-test.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, image, {}, error)) << error;
    int width = 0, height = 0, channels = 0;
    unsigned char* read = stbi_load(path, &width, &height, &channels, 3);
    std::remove(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 5);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 7 * 5 * 3), image.rgb);
    stbi_image_free(read);
}

TEST(Png, ReportsAPathThatCannotBeWritten) {
    std::string error;
    EXPECT_FALSE(WritePng("no-such-dir/frame.png", Image(2, 2), {}, error));
    EXPECT_EQ(error.rfind("cannot write no-such-dir/frame.png: ", 0), 0u) << error;
    // An image without pixels is refused, and no file may be left under its name.
    EXPECT_FALSE(WritePng("empty.png", Image(), {}, error));
    EXPECT_EQ(GetFileAttributesA("empty.png"), INVALID_FILE_ATTRIBUTES);
}

TEST(Capture, FileNamesSortInFrameOrder) {
    EXPECT_EQ(CaptureFileName(0), "frame-000000.png");
    EXPECT_EQ(CaptureFileName(120), "frame-000120.png");
    // Without the zeros in front, 999 would sort after 1000.
    EXPECT_LT(CaptureFileName(999), CaptureFileName(1000));
}

}  // namespace
}  // namespace player
