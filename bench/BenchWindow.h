// A window with an OpenGL context made as the display makes its own (double
// buffered RGBA, 16-bit colour and depth asked for, windowed, the client area
// at the given size), for the benchmark's floor and call-cost programs.
#pragma once

#include <windows.h>

#include <functional>

namespace bench {

class BenchWindow {
public:
    BenchWindow(int width, int height);
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    bool Ok() const { return renderContext_ != nullptr; }
    HWND Window() const { return window_; }
    HDC DeviceContext() const { return deviceContext_; }
    // Runs `frame` on every WM_TIMER of a 20 ms timer, as the display does.
    void StartTimer(std::function<void()> frame);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HDC deviceContext_ = nullptr;
    HGLRC renderContext_ = nullptr;
    std::function<void()> frame_;
};

// Milliseconds on the performance counter since an arbitrary start.
double NowMs();

}  // namespace bench
