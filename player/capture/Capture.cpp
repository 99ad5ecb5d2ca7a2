/*
 * Reads a window's client area into a bitmap whose memory the program can access directly, and
 * converts it to packed RGB. The reader acquires its GDI objects once and reuses them for each
 * read; Read must succeed before the pixels mean anything. The folder functions prepare the place
 * where numbered frames go, and CheckFrameFolder finds the reasons to refuse before a frame is
 * written.
 */
#include "player/capture/Capture.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "player/report/Report.h"

namespace player {
// Each failure returns with the reason in `setupError_` and `bits_` still null, which is how Read
// later knows. The destructor releases whatever had been acquired by then.
ClientAreaReader::ClientAreaReader(HWND window) : window_(window) {
    RECT client;
    if (!IsWindow(window) || !GetClientRect(window, &client)) {
        setupError_ = "cannot capture the window: " + Win32ErrorText(GetLastError());
        return;
    }
    width_ = client.right - client.left;
    height_ = client.bottom - client.top;
    if (width_ <= 0 || height_ <= 0) {
        setupError_ = "cannot capture the window: its client area is empty";
        return;
    }
    windowDc_ = GetDC(window);
    if (windowDc_) memoryDc_ = CreateCompatibleDC(windowDc_);
    if (!memoryDc_) {
        setupError_ = "cannot capture the window: " + Win32ErrorText(GetLastError());
        return;
    }
    // A top-down 32-bit DIB section: its bits are the picture, no copy needed.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // negative: rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(memoryDc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_) {
        previous_ = SelectObject(memoryDc_, bitmap_);
    } else {
        setupError_ = "cannot capture the window: " + Win32ErrorText(GetLastError());
        bits_ = nullptr;
    }
}

ClientAreaReader::~ClientAreaReader() {
    // GDI does not delete a bitmap that is selected into a device context, so the previous one
    // goes back first.
    if (previous_) SelectObject(memoryDc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (memoryDc_) DeleteDC(memoryDc_);
    if (windowDc_) ReleaseDC(window_, windowDc_);
}

bool ClientAreaReader::Read(std::string& error) {
    if (!bits_) {
        error = setupError_;
        return false;
    }
    RECT client;
    if (!IsWindow(window_) || !GetClientRect(window_, &client)) {
        error = "cannot capture the window: it is gone";
        return false;
    }
    // The bitmap keeps the size found at construction, so a resized window needs a new reader.
    if (client.right - client.left != width_ || client.bottom - client.top != height_) {
        error = "cannot capture the window: its client area changed size";
        return false;
    }
    if (!BitBlt(memoryDc_, 0, 0, width_, height_, windowDc_, 0, 0, SRCCOPY)) {
        error = "cannot capture the window: " + Win32ErrorText(GetLastError());
        return false;
    }
    GdiFlush();  // the DIB's bits are complete only after pending GDI work
    return true;
}

Image ClientAreaReader::ToImage() const {
    // Rows of 32-bit pixels need no padding, so the step is exactly four bytes times the width.
    return ImageFromBgra(Bgra(), static_cast<ptrdiff_t>(width_) * 4, width_, height_);
}

Image ImageFromBgra(const uint8_t* topRow, ptrdiff_t rowStep, int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* bgra = topRow + y * rowStep;
        // The target rows are packed at three bytes a pixel; the cast comes first so that the
        // product is not computed in int.
        uint8_t* rgb = &image.rgb[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            // Blue and red change places and the fourth byte is dropped: 10, 20, 30, 0 becomes 30,
            // 20, 10.
            rgb[x * 3] = bgra[x * 4 + 2];
            rgb[x * 3 + 1] = bgra[x * 4 + 1];
            rgb[x * 3 + 2] = bgra[x * 4];
        }
    }
    return image;
}

bool CaptureClientArea(HWND window, Image& image, std::string& error) {
    ClientAreaReader reader(window);
    if (!reader.Read(error)) return false;
    image = reader.ToImage();
    return true;
}

bool MakeFolder(const std::string& path, std::string& error) {
    if (CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
    error = "cannot create the folder " + path + ": " + Win32ErrorText(GetLastError());
    return false;
}

// The inputs are compared before the rule on existing files is applied, so a frame that this run
// reads is refused even when replacing is allowed.
bool CheckFrameFolder(const std::string& folder, const files::WriteRules& rules, std::string& error) {
    DWORD found = GetFileAttributesA(folder.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) return true;
    if (!(found & FILE_ATTRIBUTE_DIRECTORY)) {
        error = folder + " is a file: the frames are written into a folder";
        return false;
    }
    std::vector<std::string> frames;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "/frame-*.png").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do frames.push_back(entry.cFileName);
        while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    // The search promises no order; sorting makes the messages name the lowest frame.
    std::sort(frames.begin(), frames.end());
    for (const std::string& frame : frames) {
        std::string input = rules.inputs.SameFileAs(folder + "/" + frame);
        if (!input.empty()) {
            error = folder + "/" + frame + " is read by this run (" + input + ") and is kept: name another folder";
            return false;
        }
    }
    if (!frames.empty() && rules.existing == files::Existing::Keep) {
        // Three frames found read as the first one's name "and 2 more".
        std::string more = frames.size() > 1 ? " and " + std::to_string(frames.size() - 1) + " more" : "";
        error = folder + " holds frames (" + frames[0] + more + ") and they are kept: --overwrite replaces them";
        return false;
    }
    // Opens frame 0's unfinished file and removes it again, which shows whether the folder accepts
    // new files.
    return files::CheckTarget(folder + "/" + CaptureFileName(0), rules, error);
}

std::string CaptureFileName(uint64_t frameNumber) {
    char name[32];
    // The largest 64-bit number has 20 digits, so the name takes at most 31 bytes with its
    // terminator.
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frameNumber));
    return name;
}

}  // namespace player
