// The display window and its frame loop, in process: creation and its styles,
// the timer, the background through GDI, the keys, the close box, minimising,
// full screen and its question, the creation and teardown errors, and Tick
// hammered from another thread while frames run.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "display/DisplaySession.h"
#include "display/DisplaySettings.h"
#include "display/DisplayWindow.h"
#include "display/WindowProc.h"
#include "handoff/FrameLock.h"
#include "machine/Machine.h"
#include "scenes/SpinningShapesScene.h"
#include "testsupport/WindowTestSupport.h"

namespace {

constexpr int32_t kDisplayCommand = 1;
const ExpectedBox kRegistrationError = {"ERROR", "Failed To Register The Window Class.", IDOK};
const char kQuestion[] = "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";

// One tick that delivers only what `deliver` writes; everything else has no value.
template <typename Deliver>
void TickWith(Machine& machine, Deliver deliver) {
    std::memset(&machine.globalValues, 0xFF, sizeof machine.globalValues);
    deliver(machine.globalValues);
    machine.Tick();
}

// 254 is the top colour value: 255 is the no-value mark.
void TickColour(Machine& machine, uint8_t red, uint8_t green, uint8_t blue) {
    TickWith(machine, [&](GlobalValues& values) {
        values.red = red;
        values.green = green;
        values.blue = blue;
    });
}

void TickMode(Machine& machine, uint8_t mode) {
    TickWith(machine, [&](GlobalValues& values) { values.mode = mode; });
}

// "RGB(r,g,b)", or "CLR_INVALID" when GDI could not read the pixel.
std::string PixelText(COLORREF pixel) {
    if (pixel == CLR_INVALID) return "CLR_INVALID";
    return "RGB(" + std::to_string(GetRValue(pixel)) + "," + std::to_string(GetGValue(pixel)) + "," +
           std::to_string(GetBValue(pixel)) + ")";
}

bool ClassIsRegistered() {
    WNDCLASSA windowClass;
    return GetClassInfoA(GetModuleHandleA(nullptr), "OpenGL", &windowClass) != 0;
}

SIZE ClientSize(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

DEVMODEA DesktopMode() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return mode;
}

// Plays the user at the full-screen question from a thread of its own: once
// the box stands, runs `whileOpen` on another thread, as the host's player
// thread would, and times it; notes whether it returned within a few seconds
// and whether the box was still open then; then answers Yes.
struct QuestionUser {
    std::function<void()> whileOpen;
    bool appeared = false, returned = false, stillOpen = false;
    double elapsedMs = -1;
    std::function<void()> body = [this] {
        HWND box = nullptr;
        for (DWORD start = GetTickCount(); !box && GetTickCount() - start < 20000; Sleep(10))
            box = FindProcessDialog("QVRZiruvoz");
        if (!(appeared = box != nullptr)) return;
        LARGE_INTEGER frequency, before, after;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&before);
        HANDLE player = StartThread(whileOpen);
        returned = WaitForSingleObject(player, 5000) == WAIT_OBJECT_0;
        QueryPerformanceCounter(&after);
        elapsedMs = 1000.0 * (after.QuadPart - before.QuadPart) / frequency.QuadPart;
        stillOpen = IsWindow(box) && IsWindowVisible(box);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
        WaitForSingleObject(player, 30000);  // a waiting player thread goes on once the box is answered
        CloseHandle(player);
    };
};

class DisplayWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = OpenHostWindow();
        machine = CreateMachine();
        machine->InitMachine(0);
        TickColour(*machine, 0, 0, 0);
    }

    void TearDown() override {
        if (displaySession.window) SendMessageA(displaySession.window, WM_CLOSE, 0, 0);
        displaySettings = DisplaySettings{};
        machine->Destroy(1);
        DestroyWindow(host);
        PumpMessagesFor(50);
    }

    // Opens the display and waits for its first drawn frame.
    HWND Open() {
        machine->Command(kDisplayCommand);
        EXPECT_TRUE(PumpMessagesUntil([] { return SceneReady(); }));
        return displaySession.window;
    }

    bool ShowsColour(COLORREF colour) {
        return PumpMessagesUntil([&] { return displaySession.window && CentrePixel(displaySession.window) == colour; });
    }

    HWND host = nullptr;
    Machine* machine = nullptr;
};

TEST_F(DisplayWindowTest, FirstDisplayOpensAWindowedWindowAtTheOrigin) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(displaySession.active);

    WNDCLASSA windowClass{};
    ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "OpenGL", &windowClass));
    EXPECT_EQ(windowClass.style, UINT(CS_OWNDC | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(windowClass.lpfnWndProc, DisplayWindowProc);
    EXPECT_EQ(windowClass.hbrBackground, nullptr);

    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "QVR Ziruvoz");
    RECT frame;
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    SIZE client = ClientSize(window);
    EXPECT_EQ(client.cx, 640);
    EXPECT_EQ(client.cy, 480);
    DWORD style = GetWindowLongA(window, GWL_STYLE);
    DWORD wanted = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    EXPECT_EQ(style & wanted, wanted);
    EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & (WS_EX_APPWINDOW | WS_EX_WINDOWEDGE),
              DWORD(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE));
    EXPECT_EQ(GetWindow(window, GW_OWNER), host);
    EXPECT_EQ(GetFocus(), window);

    PIXELFORMATDESCRIPTOR expected{};
    expected.nSize = 40;
    expected.nVersion = 1;
    expected.dwFlags = 0x25;
    expected.iPixelType = PFD_TYPE_RGBA;
    expected.cColorBits = 16;
    expected.cDepthBits = 16;
    EXPECT_EQ(std::memcmp(&DisplayPixelFormat(), &expected, sizeof expected), 0);

    // The timer: identifier 1, about every 20 ms (slower on a loaded machine, never faster).
    int frames = 0;
    bool otherIdentifier = false;
    DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < 2000) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.hwnd == window && message.message == WM_TIMER) {
                ++frames;
                otherIdentifier |= message.wParam != 1;
            }
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    EXPECT_FALSE(otherIdentifier);
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 105);
}

TEST_F(DisplayWindowTest, TheBackgroundFollowsTheLatchedColour) {
    ASSERT_NE(Open(), nullptr);
    const COLORREF colours[] = {RGB(254, 0, 0), RGB(0, 0, 0), RGB(10, 128, 254)};
    for (COLORREF colour : colours) {
        TickColour(*machine, GetRValue(colour), GetGValue(colour), GetBValue(colour));
        EXPECT_TRUE(ShowsColour(colour)) << std::hex << colour << " shows " << CentrePixel(displaySession.window);
    }
    // Any timer identifier runs a frame.
    KillTimer(displaySession.window, 1);
    TickColour(*machine, 0, 254, 0);
    SendMessageA(displaySession.window, WM_TIMER, 7, 0);
    EXPECT_EQ(CentrePixel(displaySession.window), RGB(0, 254, 0));
}

TEST_F(DisplayWindowTest, AModeChangeRebuildsTheSceneAtTheNextFrameAndARepeatDoesNot) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    KillTimer(window, 1);  // frames only when the test sends WM_TIMER
    TickMode(*machine, 0);
    EXPECT_TRUE(SceneReady()) << "the mode in force again";
    TickMode(*machine, 7);
    EXPECT_FALSE(SceneReady());
    SendMessageA(window, WM_TIMER, 1, 0);
    EXPECT_TRUE(SceneReady());
    EXPECT_NE(displaySession.currentScene, nullptr);
}

TEST_F(DisplayWindowTest, EscAndTheCloseBoxCloseTheDisplayAndDisplayOpensItAgain) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {{"Esc", WM_KEYDOWN, VK_ESCAPE}, {"close box", WM_SYSCOMMAND, SC_CLOSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = Open();
        ASSERT_NE(window, nullptr);
        PostMessageA(window, c.message, c.wParam, 0);
        EXPECT_TRUE(PumpMessagesUntil([] { return displaySession.window == nullptr; }));
        EXPECT_FALSE(IsWindow(window));
        EXPECT_FALSE(ClassIsRegistered());
        EXPECT_FALSE(displaySession.active);
        EXPECT_FALSE(SceneReady());
    }
    // The next Display builds a fresh window and scene; the pixel-format
    // request keeps the first colour depth.
    displaySettings.colorBits = 32;
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(displaySession.active);
    EXPECT_EQ(DisplayPixelFormat().cColorBits, 16);
}

TEST_F(DisplayWindowTest, FSwitchesToFullScreenAndBack) {
    // Xvfb accepts only the desktop's own mode.
    DEVMODEA desktop = DesktopMode();
    displaySettings.width = desktop.dmPelsWidth;
    displaySettings.height = desktop.dmPelsHeight;
    displaySettings.colorBits = desktop.dmBitsPerPel;
    HWND windowed = Open();
    ASSERT_NE(windowed, nullptr);

    PostMessageA(windowed, WM_KEYDOWN, 'F', 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return displaySession.window && displaySession.window != windowed; }));
    HWND fullscreen = displaySession.window;
    EXPECT_TRUE(displaySettings.fullscreen);
    EXPECT_EQ(DWORD(GetWindowLongA(fullscreen, GWL_STYLE)) & (WS_POPUP | WS_CAPTION), DWORD(WS_POPUP));
    RECT frame;
    GetWindowRect(fullscreen, &frame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, LONG(desktop.dmPelsWidth));
    EXPECT_EQ(frame.bottom, LONG(desktop.dmPelsHeight));
    EXPECT_TRUE(SceneReady()) << "the toggle's frame builds the new scene";
    EXPECT_TRUE(displaySession.active);

    PostMessageA(fullscreen, WM_KEYDOWN, 'F', 0);
    ASSERT_TRUE(PumpMessagesUntil([&] { return displaySession.window && displaySession.window != fullscreen; }));
    EXPECT_FALSE(displaySettings.fullscreen);
    EXPECT_NE(GetWindowLongA(displaySession.window, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_TRUE(ShowsColour(RGB(0, 0, 0)));

    // F and Esc in one frame: the toggle first, then the close.
    KillTimer(displaySession.window, 1);
    SendMessageA(displaySession.window, WM_KEYDOWN, 'F', 0);
    SendMessageA(displaySession.window, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageA(displaySession.window, WM_TIMER, 1, 0);
    EXPECT_EQ(displaySession.window, nullptr);
    EXPECT_TRUE(displaySettings.fullscreen) << "inverted by the toggle";
    EXPECT_FALSE(displaySession.active);
}

// A tap shorter than a frame: the key goes down and up before the next frame,
// which acts on it once all the same. A held key's repeated key-downs switch
// once per frame that sees one; its key-up does nothing.
TEST_F(DisplayWindowTest, AKeyTappedBetweenTwoFramesCountsAndAHeldKeyRepeats) {
    DEVMODEA desktop = DesktopMode();  // Xvfb accepts only the desktop's own mode
    displaySettings.width = desktop.dmPelsWidth;
    displaySettings.height = desktop.dmPelsHeight;
    displaySettings.colorBits = desktop.dmBitsPerPel;
    HWND windowed = Open();
    ASSERT_NE(windowed, nullptr);
    // Frames only when the test runs one; the keys arrive between them.
    auto frame = [] {
        KillTimer(displaySession.window, 1);
        SendMessageA(displaySession.window, WM_TIMER, 1, 0);
    };
    auto key = [](UINT message, WPARAM code, bool repeat = false) {
        SendMessageA(displaySession.window, message, code, repeat ? 0x40000001 : 1);
    };
    frame();
    key(WM_KEYDOWN, 'F');
    key(WM_KEYUP, 'F');
    frame();
    EXPECT_TRUE(displaySettings.fullscreen) << "the tap switched";
    HWND fullscreen = displaySession.window;
    EXPECT_NE(fullscreen, windowed);
    frame();
    EXPECT_EQ(displaySession.window, fullscreen) << "a tap switches once";

    key(WM_KEYDOWN, 'F');
    key(WM_KEYDOWN, 'F', true);
    frame();
    EXPECT_FALSE(displaySettings.fullscreen) << "two key-downs before one frame switch once";
    key(WM_KEYDOWN, 'F', true);
    frame();
    EXPECT_TRUE(displaySettings.fullscreen) << "the held key's next repeat switches again";
    key(WM_KEYUP, 'F');
    frame();
    EXPECT_TRUE(displaySettings.fullscreen) << "the key-up does nothing";

    key(WM_KEYDOWN, VK_ESCAPE);
    key(WM_KEYUP, VK_ESCAPE);
    frame();
    EXPECT_EQ(displaySession.window, nullptr) << "the Esc tap closed the display";

    // A press still pending when the window closes goes with it.
    ASSERT_NE(Open(), nullptr);
    key(WM_KEYDOWN, 'F');
    SendMessageA(displaySession.window, WM_CLOSE, 0, 0);
    ASSERT_NE(Open(), nullptr);
    PumpMessagesFor(100);
    EXPECT_TRUE(displaySettings.fullscreen) << "not switched by the earlier window's tap";
}

TEST_F(DisplayWindowTest, ARefusedFullScreenModeAsksForWindowedMode) {
    // Xvfb refuses 640x480 at 16 bits.
    {
        SCOPED_TRACE("Yes: windowed");
        BoxAnswerer answerer({{"QVRZiruvoz", kQuestion, IDYES}});
        displaySettings.fullscreen = true;
        HWND window = Open();
        EXPECT_TRUE(answerer.Finish().empty()) << answerer.Finish().front();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(displaySettings.fullscreen);
        EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, 0);
        EXPECT_EQ(ClientSize(window).cx, 640);
        EXPECT_EQ(ClientSize(window).cy, 480);
    }
    {
        SCOPED_TRACE("No from the F key: the display closes, the lock is released");
        BoxAnswerer answerer(
            {{"QVRZiruvoz", kQuestion, IDNO}, {"ERROR", "Program Will Now Close.", IDOK}});
        PostMessageA(displaySession.window, WM_KEYDOWN, 'F', 0);
        EXPECT_TRUE(PumpMessagesUntil([] { return displaySession.window == nullptr; }));
        std::vector<std::string> failures = answerer.Finish();
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_FALSE(displaySession.active);
        EXPECT_FALSE(ClassIsRegistered());
        EXPECT_TRUE(RunOnThread([&] { TickColour(*machine, 1, 2, 3); }, 10000)) << "FrameLock left held";
    }
    {
        SCOPED_TRACE("No from Display: nothing opens, and a later Display can");
        BoxAnswerer answerer(
            {{"QVRZiruvoz", kQuestion, IDNO}, {"ERROR", "Program Will Now Close.", IDOK}});
        displaySettings.fullscreen = true;
        machine->Command(kDisplayCommand);
        std::vector<std::string> failures = answerer.Finish();
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(displaySession.window, nullptr);
        EXPECT_FALSE(displaySession.active);
        EXPECT_FALSE(ClassIsRegistered());
        displaySettings.fullscreen = false;
        EXPECT_NE(Open(), nullptr);
    }
}

TEST_F(DisplayWindowTest, TicksReturnWhileTheTogglesQuestionStandsOpen) {
    // F under a screen that refuses 640x480 at 16 bits: the frame in progress
    // waits for the user's answer. The player thread's Tick must not wait with
    // it; before, it returned only once the box was answered. The bound is
    // generous for a loaded machine: an unhindered Tick takes well under 1 ms.
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    Machine* other = CreateMachine();
    other->InitMachine(0);
    QuestionUser user;
    user.whileOpen = [&] {
        TickWith(*machine, [](GlobalValues& values) {
            values.mode = 2;  // the spinning shapes
            values.green = 254;
        });
        TickMode(*other, 5);  // the other machine's change asks for a rebuild too
    };
    HANDLE thread = StartThread(user.body);
    PostMessageA(window, WM_KEYDOWN, 'F', 0);
    EXPECT_TRUE(PumpMessagesUntil([&] { return displaySession.window && displaySession.window != window; }));
    ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    CloseHandle(thread);
    ASSERT_TRUE(user.appeared) << "no question box";
    EXPECT_TRUE(user.returned && user.stillOpen) << "the ticks waited for the answer";
    EXPECT_LT(user.elapsedMs, 500.0);
    RecordProperty("TwoTicksWhileTheQuestionStoodOpenMs", std::to_string(user.elapsedMs));
    std::printf("two ticks while the question stood open: %.3f ms\n", user.elapsedMs);

    // The values latched during that frame are drawn, by the new mode's scene.
    EXPECT_TRUE(ShowsColour(RGB(0, 254, 0)));
    EXPECT_NE(dynamic_cast<SpinningShapesScene*>(displaySession.currentScene), nullptr);
    EXPECT_TRUE(SceneReady());
    other->Destroy(1);
}

TEST_F(DisplayWindowTest, TheDrawnMachineDeletedDuringAFrameClosesTheDisplayUnread) {
    // The frame in progress stands at the full-screen question while the host
    // deletes the drawn machine on another thread: the deletion does not wait
    // for the frame, and the frames after it read nothing of that machine.
    Machine* doomed = CreateMachine();
    doomed->InitMachine(0);
    TickColour(*doomed, 0, 0, 254);
    doomed->Command(kDisplayCommand);
    ASSERT_TRUE(ShowsColour(RGB(0, 0, 254)));
    HWND window = displaySession.window;
    QuestionUser user;
    user.whileOpen = [&] { doomed->Destroy(1); };
    HANDLE thread = StartThread(user.body);
    PostMessageA(window, WM_KEYDOWN, 'F', 0);
    EXPECT_TRUE(PumpMessagesUntil([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, 30000));
    ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    CloseHandle(thread);
    ASSERT_TRUE(user.appeared) << "no question box";
    EXPECT_TRUE(user.returned && user.stillOpen) << "the deletion waited for the frame";
    EXPECT_TRUE(PumpMessagesUntil([] { return displaySession.window == nullptr; }));
    EXPECT_FALSE(displaySession.active);
    EXPECT_FALSE(IsDrawingAMachine());

    // The fixture's machine can be displayed again.
    EXPECT_NE(Open(), nullptr);
}

TEST_F(DisplayWindowTest, ARegisteredClassStopsCreationWithItsMessage) {
    {
        SCOPED_TRACE("the class registered by the main module");
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "OpenGL";
        ASSERT_TRUE(RegisterClassA(&windowClass));
        BoxAnswerer answerer({kRegistrationError});
        machine->Command(kDisplayCommand);
        std::vector<std::string> failures = answerer.Finish();
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(displaySession.window, nullptr);
        EXPECT_FALSE(displaySession.active);
        UnregisterClassA("OpenGL", GetModuleHandleA(nullptr));
    }
    {
        SCOPED_TRACE("a second creation while the window exists");
        HWND window = Open();
        ASSERT_NE(window, nullptr);
        BoxAnswerer answerer({kRegistrationError});
        EXPECT_FALSE(CreateDisplayWindow("QVR Ziruvoz", 640, 480, 16, false));
        std::vector<std::string> failures = answerer.Finish();
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(displaySession.window, window);
        EXPECT_TRUE(IsWindowVisible(window));
    }
}

TEST_F(DisplayWindowTest, AMinimisedDisplayDrawsNothingAndDisplayRestoresIt) {
    // Under Xvfb minimising sends no deactivation; a real desktop sends one.
    for (bool deactivated : {false, true}) {
        SCOPED_TRACE(deactivated ? "deactivated" : "not deactivated");
        HWND window = Open();
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_MINIMIZE);
        if (deactivated) {
            SetActiveWindow(host);
            EXPECT_TRUE(PumpMessagesUntil([] { return !displaySession.active; }));
            TickMode(*machine, 7);
            PumpMessagesFor(200);
            EXPECT_FALSE(SceneReady()) << "a minimised display built a scene";
            TickMode(*machine, 0);
        }
        BoxAnswerer noBoxes;
        machine->Command(kDisplayCommand);
        PumpMessagesFor(100);
        std::vector<std::string> failures = noBoxes.Finish();
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(displaySession.window, window);
        EXPECT_FALSE(IsIconic(window));
        EXPECT_TRUE(PumpMessagesUntil([] { return displaySession.active; }));
        TickColour(*machine, 0, 0, 254);
        EXPECT_TRUE(ShowsColour(RGB(0, 0, 254)));
        SendMessageA(window, WM_CLOSE, 0, 0);
        TickColour(*machine, 0, 0, 0);
    }
}

TEST_F(DisplayWindowTest, MessagesAtTheirEdges) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    // A minimised window reports 0 by 0: the viewport is one pixel high.
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(300, 0));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 300);
    EXPECT_EQ(viewport[3], 1);
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));

    // 0x146 is not F: codes of 256 and above change nothing.
    SendMessageA(window, WM_KEYDOWN, 0x100 + 'F', 0);
    EXPECT_FALSE(displaySession.keys['F']);
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    PumpMessagesFor(100);
    EXPECT_EQ(displaySession.window, window);
}

TEST_F(DisplayWindowTest, TheTeardownReportsEachFailedReleaseAndGoesOn) {
    // A window of another thread cannot be destroyed here, and no class is registered.
    HWND foreign = nullptr;
    HANDLE made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::function<void()> owner = [&] {
        foreign = CreateWindowExA(0, "STATIC", "foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SetEvent(made);
        WaitForSingleObject(done, 30000);
        DestroyWindow(foreign);
    };
    HANDLE thread = StartThread(owner);
    ASSERT_EQ(WaitForSingleObject(made, 30000), WAIT_OBJECT_0);

    displaySession.window = foreign;
    BoxAnswerer answerer({{"SHUTDOWN ERROR", "Could Not Release hdWnd.", IDOK},
                          {"SHUTDOWN ERROR", "Could Not Unregister Class.", IDOK}});
    DestroyDisplayWindow();
    std::vector<std::string> failures = answerer.Finish();
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(displaySession.window, nullptr);
    EXPECT_EQ(displaySession.classModule, nullptr);

    SetEvent(done);
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
    CloseHandle(made);
    CloseHandle(done);
}

TEST_F(DisplayWindowTest, TickHammeredWhileFramesRunNeverTearsAColour) {
    HWND window = Open();
    ASSERT_NE(window, nullptr);
    const COLORREF first = RGB(254, 0, 254), second = RGB(0, 254, 0);
    auto tick = [&](COLORREF colour, uint8_t mode) {
        TickWith(*machine, [&](GlobalValues& values) {
            values.red = GetRValue(colour);
            values.green = GetGValue(colour);
            values.blue = GetBValue(colour);
            values.mode = mode;
        });
    };
    // The display shows one of the two colours before the hammer starts: a
    // frame that runs before the hammer's first Tick draws what was latched
    // so far, which is no torn colour.
    tick(second, 7);
    ASSERT_TRUE(ShowsColour(second));
    volatile bool stop = false;
    int ticks = 0;
    std::function<void()> hammer = [&] {
        while (!stop) {
            if (++ticks % 2)
                tick(first, 0);  // scenes are rebuilt all along
            else
                tick(second, 7);
        }
    };
    HANDLE thread = StartThread(hammer);

    int frames = 0, torn = 0;
    std::string tornSeen;  // the first few torn pixels and the frames that showed them
    DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < 2000) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
            if (message.hwnd != window || message.message != WM_TIMER) continue;
            ++frames;
            COLORREF shown = CentrePixel(window);
            if (shown == first || shown == second) continue;
            if (++torn <= 5) tornSeen += " frame " + std::to_string(frames) + ": " + PixelText(shown) + ";";
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    stop = true;
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0) << "Tick deadlocked";
    CloseHandle(thread);
    EXPECT_EQ(torn, 0) << "of " << frames << " frames, torn:" << tornSeen;
    EXPECT_GE(frames, 10);
    EXPECT_GE(ticks, 100);
}

}  // namespace
