// The frame reader on an OpenGL window of the test's own: the back buffer
// while it holds the frame shown, GDI from the first check that finds it does
// not, and GDI alone for a window it cannot read through OpenGL.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>

#include <string>

#include "player/capture/Capture.h"
#include "player/render/FrameReader.h"
#include "testsupport/GlTestContext.h"
#include "testsupport/WindowTestSupport.h"

namespace player {
namespace {

// One colour over the whole back buffer of the test's context, not presented.
void FillBackBuffer(float red, float green, float blue) {
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
}

// The top-left pixel of the frame the reader read last.
COLORREF TopLeft(const FrameReader& reader) {
    const uint8_t* pixel = reader.TopRow();  // blue, green, red
    return RGB(pixel[2], pixel[1], pixel[0]);
}

TEST(FrameReader, ReadsTheBackBufferWhileItHoldsTheFrameShownThenGdiForGood) {
    GlTestContext gl(160, 120, {300, 200});  // away from the corner where other tests draw
    ASSERT_TRUE(gl.Ok());
    // Red on the screen: the X server shows a presented frame a little after the swap.
    ClientAreaReader screen(gl.Window());
    std::string error;
    ASSERT_TRUE(PumpMessagesUntil([&] {
        FillBackBuffer(1, 0, 0);
        gl.Present();
        return screen.Read(error) && screen.Bgra()[2] == 255 && screen.Bgra()[1] == 0;
    })) << error;
    FillBackBuffer(1, 0, 0);  // and in the back buffer, whatever the swap left there

    FrameReader reader(gl.Window());
    ASSERT_TRUE(reader.Read(0, error)) << error;  // checked against the screen: the same
    EXPECT_LT(reader.RowStep(), 0) << "rows from the back buffer, which OpenGL gives bottom up";
    EXPECT_EQ(TopLeft(reader), RGB(255, 0, 0));

    // A back buffer that no longer holds what is shown is read as it is until
    // the next check, every 50th frame...
    FillBackBuffer(0, 1, 0);
    ASSERT_TRUE(reader.Read(1, error)) << error;
    EXPECT_EQ(TopLeft(reader), RGB(0, 255, 0));
    // ...which finds the difference: from then on the screen, through GDI.
    for (uint64_t frame : {50, 51, 100}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(reader.Read(frame, error)) << error;
        EXPECT_GT(reader.RowStep(), 0) << "rows from GDI, top down";
        EXPECT_EQ(TopLeft(reader), RGB(255, 0, 0));
    }
}

TEST(FrameReader, ReadsAWindowWithoutAnOpenGlPixelFormatThroughGdi) {
    HWND host = OpenHostWindow();
    ASSERT_TRUE(host);
    {
        FrameReader reader(host);
        std::string error;
        for (uint64_t frame : {0, 1}) {
            ASSERT_TRUE(reader.Read(frame, error)) << error;
            EXPECT_GT(reader.RowStep(), 0) << "rows from GDI, top down";
        }
    }
    DestroyWindow(host);
}

}  // namespace
}  // namespace player
