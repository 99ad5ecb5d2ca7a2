// Frames of a window as pictures on disk.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "player/capture/Image.h"

namespace player {

// Copies what the window's client area shows on the screen, through GDI (the
// display's OpenGL context is not the player's to read from). On failure
// returns false and says why in `error`.
bool CaptureClientArea(HWND window, Image& image, std::string& error);

// Writes the picture as a PNG file.
bool WritePng(const std::string& path, const Image& image, std::string& error);

// "frame-000120.png": the name of a captured frame, in frame order when sorted.
std::string CaptureFileName(uint64_t frameNumber);

}  // namespace player
