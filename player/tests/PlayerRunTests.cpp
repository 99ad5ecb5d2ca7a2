// The player as a user runs it: a bad option, the display opened from the
// command line, and the ways a run ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// The player started in the dist tree with its stderr in `errorFile`. One
// still running when the test ends (a failed assertion) is ended, so that it
// never outlives the test.
struct PlayerRun {
    PlayerRun(const std::string& arguments, const char* errorFile) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE errors = CreateFileA(errorFile, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = errors;
        std::string commandLine = "glintwheel-host.exe " + arguments;
        started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &process);
        CloseHandle(errors);
    }
    ~PlayerRun() {
        if (!process.hProcess) return;
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    PlayerRun(const PlayerRun&) = delete;
    PlayerRun& operator=(const PlayerRun&) = delete;

    PROCESS_INFORMATION process{};
    bool started = false;
};

// The exit code, or -1 when the player did not end in time (it is then killed).
int WaitForExit(PlayerRun& run, DWORD limitMs = 30000) {
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(run.process.hProcess, limitMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(run.process.hProcess, &code);
    else
        TerminateProcess(run.process.hProcess, 1);
    CloseHandle(run.process.hProcess);
    CloseHandle(run.process.hThread);
    run.process = {};
    return static_cast<int>(code);
}

struct WindowSearch {
    DWORD process;
    const char* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    auto search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (process != search->process || std::string(className) != search->className) return TRUE;
    search->found = window;
    return FALSE;
}

// Waits for the player's window of that class.
HWND WaitForWindow(const PlayerRun& run, const char* className) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(20)) {
        WindowSearch search = {run.process.dwProcessId, className, nullptr};
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
    }
    return nullptr;
}

std::string ReadFile(const char* path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(PlayerRunTest, ABadOptionGivesTheUsageAndExitCode2) {
    for (const char* arguments : {"--video 999x1", "--set Nothing=1", "--bogus"}) {
        PlayerRun run(arguments, "player-errors.txt");
        ASSERT_TRUE(run.started);
        EXPECT_EQ(WaitForExit(run), 2) << arguments;
        EXPECT_NE(ReadFile("player-errors.txt").find("usage: glintwheel-host"), std::string::npos) << arguments;
    }
}

TEST(PlayerRunTest, TheDisplayOpensFromTheCommandLineAndEndsTheRunWhenItCloses) {
    PlayerRun run("--set Red=0x80 --set Green=64 --command display --exit-with-display --tick-ms 20",
                          "player-errors.txt");
    ASSERT_TRUE(run.started);
    HWND display = WaitForWindow(run, "OpenGL");
    ASSERT_NE(display, nullptr) << ReadFile("player-errors.txt");
    char title[64] = {};
    GetWindowTextA(display, title, sizeof title);
    EXPECT_STREQ(title, "QVR Ziruvoz");
    // The first tick's values colour the display.
    COLORREF shown = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 15000 && shown != RGB(0x80, 64, 0); Sleep(20)) {
        HDC context = GetDC(display);
        shown = GetPixel(context, 320, 240);
        ReleaseDC(display, context);
    }
    EXPECT_EQ(shown, RGB(0x80, 64, 0));
    PostMessageA(display, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(WaitForExit(run), 0);
}

TEST(PlayerRunTest, ClosingTheMainWindowClosesTheDisplayAndEndsCleanly) {
    PlayerRun run("--video 800x600 --command display", "player-errors.txt");
    ASSERT_TRUE(run.started);
    HWND display = WaitForWindow(run, "OpenGL");
    ASSERT_NE(display, nullptr);
    RECT client;
    GetClientRect(display, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    HWND main = WaitForWindow(run, "GlintwheelPlayer");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetWindow(display, GW_OWNER), main);

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(run), 0);
    EXPECT_TRUE(ReadFile("player-errors.txt").empty()) << ReadFile("player-errors.txt");
}

}  // namespace
