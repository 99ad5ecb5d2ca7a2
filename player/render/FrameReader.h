// Reads each frame the display drew, the full client area, four bytes a
// pixel (blue, green, red, unused). UI thread, right after the frame.
//
// A GDI copy of the window is the reliable way but slow (under Wine a round
// trip through the X server: 9 ms at 1280x1024). Where the display's back
// buffer keeps the frame after the swap, as Mesa's software renderer does, a
// read of it through an OpenGL context of the player's own on the window's
// device context costs a third of that. The back buffer is read only while it
// matches the GDI copy, checked on the first frame and every 50th after it;
// on a mismatch the reader says so once and stays with GDI.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "player/capture/Capture.h"
#include "player/render/FrameBytes.h"

namespace player {

class FrameReader {
public:
    explicit FrameReader(HWND display);
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Reads frame `number` into `frame`, whose pixels are sized for the
    // window, with the row order it was read in; false, with the reason in
    // `error`, on failure.
    bool Read(uint64_t number, FrameBytes& frame, std::string& error);

    int Width() const { return gdi_.Width(); }
    int Height() const { return gdi_.Height(); }

private:
    bool ReadBackBuffer(uint8_t* pixels);
    bool MatchesScreen(const FrameBytes& frame) const;

    ClientAreaReader gdi_;
    HDC windowDc_;
    HGLRC ownContext_ = nullptr;  // null: GDI only
};

}  // namespace player
