// Frames of a window as pictures on disk.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/capture/Image.h"
#include "player/files/OutputFile.h"

namespace player {

// Reads what a window's client area shows on the screen through GDI (the
// display's OpenGL context is not the player's to read from), as often as
// asked, into one picture kept from read to read.
class ClientAreaReader {
public:
    // Sizes the picture to the client area as it is now.
    explicit ClientAreaReader(HWND window);
    ~ClientAreaReader();
    ClientAreaReader(const ClientAreaReader&) = delete;
    ClientAreaReader& operator=(const ClientAreaReader&) = delete;

    // Copies the client area. On failure (the window gone or resized, GDI
    // refused) returns false and says why in `error`.
    bool Read(std::string& error);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The last read: rows from the top, four bytes a pixel (blue, green, red, unused).
    const uint8_t* Bgra() const { return static_cast<const uint8_t*>(bits_); }
    // The last read as red, green and blue.
    Image ToImage() const;

private:
    HWND window_;
    int width_ = 0;
    int height_ = 0;
    std::string setupError_;  // why the reader could not be made, if it could not
    HDC windowDc_ = nullptr;
    HDC memoryDc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

// A picture of four bytes a pixel (blue, green, red, unused), as red, green
// and blue: `height` rows, the top one at `topRow`, each `rowStep` bytes after
// the one above (negative for a picture stored from the bottom).
Image ImageFromBgra(const uint8_t* topRow, ptrdiff_t rowStep, int width, int height);

// Copies what the window's client area shows on the screen once. On failure
// returns false and says why in `error`.
bool CaptureClientArea(HWND window, Image& image, std::string& error);

// Writes the picture as a PNG file, whole or not at all, as `rules` allow.
bool WritePng(const std::string& path, const Image& image, const files::WriteRules& rules, std::string& error);

// Creates the folder `path` unless it exists. On failure returns false and
// says why in `error`.
bool MakeFolder(const std::string& path, std::string& error);

// Whether frames can be written into `folder` (made later if it is not
// there): false, with the reason, if it is a file, takes no files, holds one
// of the run's inputs under a frame's name, or holds frames and `rules`
// keep what exists.
bool CheckFrameFolder(const std::string& folder, const files::WriteRules& rules, std::string& error);

// "frame-000120.png": the name of a captured frame, in frame order when sorted.
std::string CaptureFileName(uint64_t frameNumber);

}  // namespace player
