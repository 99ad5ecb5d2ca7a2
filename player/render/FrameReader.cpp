/*
 * Fills a frame from the window's back buffer when it can, and from a GDI copy otherwise. Read
 * tries ReadBackBuffer first; on frames 0, 50, 100 and so on it also takes the GDI copy and has
 * MatchesScreen compare the two. A mismatch deletes the context, and the null ownContext_ then
 * sends later reads straight to GDI.
 */
#include "player/render/FrameReader.h"

#include <GL/gl.h>

#include <cstring>

#include "player/report/Report.h"

namespace player {
namespace {

constexpr uint64_t kCheckEvery = 50;
constexpr GLenum kBgra = 0x80E1;  // GL_BGRA_EXT

}  // namespace

FrameReader::FrameReader(HWND display) : gdi_(display), windowDc_(GetDC(display)) {
    // The display's window class keeps one device context per window, with the display's pixel format.
    if (windowDc_) ownContext_ = wglCreateContext(windowDc_);
}

FrameReader::~FrameReader() {
    if (ownContext_) wglDeleteContext(ownContext_);
    if (windowDc_) ReleaseDC(WindowFromDC(windowDc_), windowDc_);
}

bool FrameReader::Read(uint64_t number, FrameBytes& frame, std::string& error) {
    // A failed read here leaves the flag false, so this frame comes from GDI, but the context
    // stays and the next frame tries it again.
    frame.rowsFromBottom = ownContext_ && ReadBackBuffer(frame.bgra.data());  // as OpenGL reads
    if (frame.rowsFromBottom && number % kCheckEvery != 0) return true;
    if (!gdi_.Read(error)) return false;
    if (frame.rowsFromBottom) {
        if (MatchesScreen(frame)) return true;
        Report("the display's back buffer does not hold the frame shown; reading the window through GDI from frame " +
               std::to_string(number) + " on");
        wglDeleteContext(ownContext_);
        ownContext_ = nullptr;
    }
    // The frame's own size sets the length, so bgra must already be sized to the window.
    std::memcpy(frame.bgra.data(), gdi_.Bgra(), frame.bgra.size());
    frame.rowsFromBottom = false;
    return true;
}

// Reads through the player's own context and gives the display its own back.
bool FrameReader::ReadBackBuffer(uint8_t* pixels) {
    HDC previousDc = wglGetCurrentDC();
    HGLRC previousContext = wglGetCurrentContext();
    if (!wglMakeCurrent(windowDc_, ownContext_)) return false;
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, Width(), Height(), kBgra, GL_UNSIGNED_BYTE, pixels);
    bool read = glGetError() == GL_NO_ERROR;
    wglMakeCurrent(previousDc, previousContext);
    return read;
}

bool FrameReader::MatchesScreen(const FrameBytes& frame) const {
    size_t rowBytes = static_cast<size_t>(Width()) * 4;
    for (int y = 0; y < Height(); ++y) {
        const uint8_t* screen = gdi_.Bgra() + y * rowBytes;
        // At 640x480 stored from the bottom, y = 0 is at byte 479 * 2560 and y = 1 is 2560 bytes
        // before it.
        const uint8_t* back = frame.TopRow() + y * frame.RowStep();
        // The fourth byte is left out, as it carries no color and may differ between the two
        // sources.
        for (size_t x = 0; x < rowBytes; x += 4)
            if (std::memcmp(screen + x, back + x, 3) != 0) return false;
    }
    return true;
}

}  // namespace player
