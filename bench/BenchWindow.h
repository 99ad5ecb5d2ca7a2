// A window with an OpenGL context made as the display makes its own (double
// buffered RGBA, 16-bit colour and depth asked for, windowed, the client area
// at the given size), for the benchmark's floor and call-cost programs.
#pragma once

#include <windows.h>

#include <functional>

#include "display/GlContext.h"

namespace bench {

class BenchWindow {
public:
    BenchWindow(int width, int height);
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    // False if any step of making the context failed.
    bool Ok() const { return ok_; }
    HWND Window() const { return window_; }
    HDC DeviceContext() const { return gl_.deviceContext; }
    // Runs `frame` on every WM_TIMER of the display's frame timer period.
    void StartTimer(std::function<void()> frame);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    GlContext gl_;
    bool ok_ = false;
    std::function<void()> frame_;
};

// Milliseconds on the performance counter since an arbitrary start.
double NowMs();

}  // namespace bench
