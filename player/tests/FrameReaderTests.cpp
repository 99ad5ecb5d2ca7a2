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

// The top-left pixel of a frame read.
COLORREF TopLeft(const FrameBytes& frame) {
    const uint8_t* pixel = frame.TopRow();  // blue, green, red
    return RGB(pixel[2], pixel[1], pixel[0]);
}

// A frame as the writer's queue gives the reader one: pixels sized for the window.
FrameBytes FrameFor(const FrameReader& reader) {
    FrameBytes frame;
    frame.width = reader.Width();
    frame.height = reader.Height();
    frame.bgra.resize(static_cast<size_t>(frame.width) * frame.height * 4);
    return frame;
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
    FrameBytes frame = FrameFor(reader);
    ASSERT_TRUE(reader.Read(0, frame, error)) << error;  // checked against the screen: the same
    EXPECT_TRUE(frame.rowsFromBottom) << "rows from the back buffer, which OpenGL gives bottom up";
    EXPECT_EQ(TopLeft(frame), RGB(255, 0, 0));

    // A back buffer that no longer holds what is shown is read as it is until
    // the next check, every 50th frame...
    FillBackBuffer(0, 1, 0);
    ASSERT_TRUE(reader.Read(1, frame, error)) << error;
    EXPECT_EQ(TopLeft(frame), RGB(0, 255, 0));
    // ...which finds the difference: from then on the screen, through GDI.
    for (uint64_t number : {50, 51, 100}) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(reader.Read(number, frame, error)) << error;
        EXPECT_FALSE(frame.rowsFromBottom) << "rows from GDI, top down";
        EXPECT_EQ(TopLeft(frame), RGB(255, 0, 0));
    }
}

TEST(FrameReader, ReadsAWindowWithoutAnOpenGlPixelFormatThroughGdi) {
    HWND host = OpenHostWindow();
    ASSERT_TRUE(host);
    {
        FrameReader reader(host);
        FrameBytes frame = FrameFor(reader);
        frame.rowsFromBottom = true;  // as a buffer of the queue may come, from an earlier frame
        std::string error;
        for (uint64_t number : {0, 1}) {
            ASSERT_TRUE(reader.Read(number, frame, error)) << error;
            EXPECT_FALSE(frame.rowsFromBottom) << "rows from GDI, top down";
        }
    }
    DestroyWindow(host);
}

}  // namespace
}  // namespace player
