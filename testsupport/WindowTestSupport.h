// What the tests of windows share: the host's window, a message pump with
// time limits, a helper thread that answers message boxes and dialogs, and
// GDI read-back.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// The host's own window, visible and made the foreground window, as the
// host's is when the user works a machine's menu: the display window takes it
// as its owner. The caller destroys it.
HWND OpenHostWindow();

// Dispatches this thread's messages for `milliseconds`.
void PumpMessagesFor(DWORD milliseconds);
// Dispatches messages until `done` holds; false if it did not within the limit.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD limitMs = 15000);

// The colour at the centre of the window's client area, read through GDI.
COLORREF CentrePixel(HWND window);

// A key going down on `window`, as the message loop takes it from the queue.
MSG KeyDown(HWND window, unsigned key);

// The first window of class `className` that this thread owns, or null.
HWND FindThreadWindow(const char* className);

// A dialog of this process (message box or dialog box) with this caption, or null.
HWND FindProcessDialog(const char* caption);

// A message box the code under test should show, and the button to press.
struct ExpectedBox {
    std::string caption;
    std::string text;
    int button;  // IDOK, IDYES, IDNO
};

// Answers message boxes from a thread of its own, so that the modal box never
// blocks the test: the expected boxes in order, each within a time limit.
// Any other box is recorded as a failure and dismissed. Finish() stops the
// thread and returns what went wrong (empty when all was as expected).
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::vector<ExpectedBox> expected = {});
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    std::vector<std::string> Finish();

private:
    static DWORD WINAPI Run(void* self);
    void Answer();

    std::vector<ExpectedBox> expected_;
    std::vector<std::string> failures_;
    std::atomic<bool> stop_{false};
    HANDLE thread_ = nullptr;
};

// The text of a dialog's control, or of the message box's text.
std::string ControlText(HWND dialog, int id);

// Starts `body` on a thread of its own; `body` must outlive the thread.
HANDLE StartThread(const std::function<void()>& body);

// Runs `body` on a thread of its own; false if it did not end within the limit
// (the thread is then terminated, so that a deadlock fails instead of hanging).
bool RunOnThread(const std::function<void()>& body, DWORD limitMs);
