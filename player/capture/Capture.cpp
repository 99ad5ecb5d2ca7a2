#include "player/capture/Capture.h"

#include <cstdio>

namespace player {
namespace {

// The system's text for the last Win32 error.
std::string LastErrorText() {
    DWORD code = GetLastError();
    char text[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) {
        text[--length] = '\0';
    }
    return length > 0 ? std::string(text) : "error " + std::to_string(code);
}

// A top-down 32-bit DIB section selected into a memory DC; frees both.
class CaptureBitmap {
public:
    CaptureBitmap(HDC compatible, int width, int height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // negative: rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        memoryDc_ = CreateCompatibleDC(compatible);
        if (!memoryDc_) return;
        bitmap_ = CreateDIBSection(memoryDc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (bitmap_) previous_ = SelectObject(memoryDc_, bitmap_);
    }
    ~CaptureBitmap() {
        if (previous_) SelectObject(memoryDc_, previous_);
        if (bitmap_) DeleteObject(bitmap_);
        if (memoryDc_) DeleteDC(memoryDc_);
    }
    CaptureBitmap(const CaptureBitmap&) = delete;
    CaptureBitmap& operator=(const CaptureBitmap&) = delete;

    bool Ok() const { return bits_ != nullptr; }
    HDC Dc() const { return memoryDc_; }
    const uint8_t* Bits() const { return static_cast<const uint8_t*>(bits_); }  // blue, green, red, unused

private:
    HDC memoryDc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

}  // namespace

bool CaptureClientArea(HWND window, Image& image, std::string& error) {
    RECT client;
    if (!IsWindow(window) || !GetClientRect(window, &client)) {
        error = "cannot capture the window: " + LastErrorText();
        return false;
    }
    int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0) {
        error = "cannot capture the window: its client area is empty";
        return false;
    }
    HDC windowDc = GetDC(window);
    if (!windowDc) {
        error = "cannot capture the window: " + LastErrorText();
        return false;
    }
    bool copied = false;
    {
        CaptureBitmap bitmap(windowDc, width, height);
        if (bitmap.Ok() && BitBlt(bitmap.Dc(), 0, 0, width, height, windowDc, 0, 0, SRCCOPY)) {
            GdiFlush();  // the DIB's bits are complete only after pending GDI work
            image = Image(width, height);
            const uint8_t* source = bitmap.Bits();
            for (size_t i = 0, count = static_cast<size_t>(width) * height; i < count; ++i) {
                image.rgb[i * 3] = source[i * 4 + 2];
                image.rgb[i * 3 + 1] = source[i * 4 + 1];
                image.rgb[i * 3 + 2] = source[i * 4];
            }
            copied = true;
        } else {
            error = "cannot capture the window: " + LastErrorText();
        }
    }
    ReleaseDC(window, windowDc);
    return copied;
}

std::string CaptureFileName(uint64_t frameNumber) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frameNumber));
    return name;
}

}  // namespace player
