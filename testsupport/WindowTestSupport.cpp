/*
 * Helpers for tests that open real windows and message boxes. The searches hand a Search to a
 * Windows enumeration, whose callback fills in the first match and stops. The pumping functions
 * keep the calling thread's windows alive while it waits. A modal box blocks the thread that
 * opened it, so BoxAnswerer watches from a thread of its own, compares each box with the next one
 * expected and presses its button; Finish joins that thread and hands over the failures.
 */
#include "testsupport/WindowTestSupport.h"

namespace {

// Limits both the wait for an expected box to appear and the wait for an answered one to close.
constexpr DWORD kBoxLimitMs = 20000;
constexpr int kMessageBoxTextId = 0xFFFF;  // the static control holding a message box's text

bool IsDialogOfThisProcess(HWND window) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // "#32770" is the window class of system dialogs, message boxes included.
    return process == GetCurrentProcessId() && std::string(className) == "#32770" && IsWindowVisible(window);
}

// Text beyond 511 characters is cut, so a longer expected text cannot match.
std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

struct Search {
    const char* caption;
    HWND found;
};

// Returning TRUE goes on to the next window, FALSE ends the enumeration. A null caption accepts
// any dialog of this process.
BOOL CALLBACK MatchDialog(HWND window, LPARAM parameter) {
    auto search = reinterpret_cast<Search*>(parameter);
    if (!IsDialogOfThisProcess(window)) return TRUE;
    if (search->caption && WindowText(window) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

// Here `caption` holds the class name searched for.
BOOL CALLBACK MatchClass(HWND window, LPARAM parameter) {
    auto search = reinterpret_cast<Search*>(parameter);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

DWORD WINAPI RunBody(void* body) {
    (*static_cast<const std::function<void()>*>(body))();
    return 0;
}

HWND FindDialog(const char* caption) {
    Search search = {caption, nullptr};
    EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Posted rather than sent, so the caller does not wait for the box to handle it.
void Press(HWND box, int button) {
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

}  // namespace

HWND OpenHostWindow() {
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(host);
    return host;
}

void PumpMessagesFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    // The extra second keeps the limit from cutting in before the condition itself ends the wait.
    PumpMessagesUntil([&] { return GetTickCount() - start >= milliseconds; }, milliseconds + 1000);
}

// `done` is asked before the limit is checked, so a condition that already holds succeeds even
// with a limit of 0.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD limitMs) {
    DWORD start = GetTickCount();
    MSG message;
    while (!done()) {
        if (GetTickCount() - start > limitMs) return false;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Sleeps until a message arrives, but at most 10 ms, because `done` may come true without
        // any message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

MSG KeyDown(HWND window, unsigned key) {
    MSG message{};
    message.hwnd = window;
    message.message = WM_KEYDOWN;
    message.wParam = key;
    // A repeat count of 1, with no scan code or flags.
    message.lParam = 1;
    return message;
}

COLORREF CentrePixel(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    HDC context = GetDC(window);
    COLORREF pixel = GetPixel(context, client.right / 2, client.bottom / 2);
    ReleaseDC(window, context);
    return pixel;
}

// Sees only windows of the calling thread, so it must run on the thread that made the window.
HWND FindThreadWindow(const char* className) {
    Search search = {className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindProcessDialog(const char* caption) { return FindDialog(caption); }

std::string ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    // The placeholder makes a missing control show up in a comparison or failure message instead
    // of passing for empty text.
    return control ? WindowText(control) : "<no control " + std::to_string(id) + ">";
}

BoxAnswerer::BoxAnswerer(std::vector<ExpectedBox> expected) : expected_(std::move(expected)) {
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

// The thread works on this object's members, so it must end before they are destroyed.
BoxAnswerer::~BoxAnswerer() { Finish(); }

DWORD WINAPI BoxAnswerer::Run(void* self) {
    static_cast<BoxAnswerer*>(self)->Answer();
    return 0;
}

// Boxes are matched strictly in order: `next` is the one expected now, and each box that appears
// uses up one entry, matching or not.
void BoxAnswerer::Answer() {
    size_t next = 0;
    DWORD waitingSince = GetTickCount();
    while (!stop_) {
        HWND box = FindDialog(nullptr);
        if (!box) {
            if (next < expected_.size() && GetTickCount() - waitingSince > kBoxLimitMs) {
                failures_.push_back("no box \"" + expected_[next].text + "\" appeared");
                next = expected_.size();  // the rest would be late; keep dismissing strays
            }
            Sleep(20);
            continue;
        }
        std::string caption = WindowText(box);
        std::string text = ControlText(box, kMessageBoxTextId);
        if (next < expected_.size()) {
            const ExpectedBox& wanted = expected_[next++];
            if (caption != wanted.caption || text != wanted.text)
                failures_.push_back("expected \"" + wanted.caption + "\": \"" + wanted.text + "\", got \"" + caption +
                                    "\": \"" + text + "\"");
            // Pressed even after a mismatch, so that the code that opened the box can go on.
            Press(box, wanted.button);
        } else {
            failures_.push_back("unexpected box \"" + caption + "\": \"" + text + "\"");
            // Two presses, as a stray box may have an OK button or a No button.
            Press(box, IDOK);
            Press(box, IDNO);
        }
        // Wait for the box to go before looking for the next one.
        for (DWORD start = GetTickCount(); IsWindow(box) && GetTickCount() - start < kBoxLimitMs;) Sleep(10);
        // The limit runs anew for each box.
        waitingSince = GetTickCount();
    }
    // Reports a box still awaited at the stop; after a timeout `next` is already at the end, so
    // nothing is reported twice.
    if (next < expected_.size()) failures_.push_back("no box \"" + expected_[next].text + "\" appeared");
}

// The failures are read only after the thread has ended, so they need no lock. A second call skips
// the join and returns the same list.
std::vector<std::string> BoxAnswerer::Finish() {
    if (thread_) {
        stop_ = true;
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return failures_;
}

// Only the address of `body` is passed, so it must outlive the thread. The caller closes the
// handle.
HANDLE StartThread(const std::function<void()>& body) {
    return CreateThread(nullptr, 0, RunBody, const_cast<std::function<void()>*>(&body), 0, nullptr);
}

bool RunOnThread(const std::function<void()>& body, DWORD limitMs) {
    HANDLE thread = StartThread(body);
    bool ended = WaitForSingleObject(thread, limitMs) == WAIT_OBJECT_0;
    // Left running, the thread could use `body` after the caller has destroyed it.
    if (!ended) TerminateThread(thread, 1);
    CloseHandle(thread);
    return ended;
}
