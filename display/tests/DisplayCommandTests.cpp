// The display as the host drives it through the built library: Display and
// About on two machines, the About box, the video items and the deletion of
// the drawn machine.
#include <gtest/gtest.h>

#include <memory>

#include "player/host/MachineHost.h"
#include "testsupport/WindowTestSupport.h"

namespace {

constexpr int32_t kDisplay = 1, kAbout = 2;
constexpr int kRed = 13, kGreen = 14, kBlue = 15;  // parameter indexes
const char kAboutCaption[] = "About QVR Ziruvoz";

HWND DisplayWindow() { return FindThreadWindow("OpenGL"); }

bool DisplayShows(COLORREF colour) {
    return PumpMessagesUntil([&] { return DisplayWindow() && CentrePixel(DisplayWindow()) == colour; });
}

// Waits on the calling thread, which need not pump messages.
bool WaitFor(const std::function<bool()>& done, DWORD limitMs = 15000) {
    for (DWORD start = GetTickCount(); !done(); Sleep(10))
        if (GetTickCount() - start > limitMs) return false;
    return true;
}

class DisplayCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library = new host::MachineLibrary;
        std::string error;
        ASSERT_TRUE(library->Load("Gear/Generators/Glintwheel.dll", error)) << error;
    }
    // The library stays loaded: its window class procedure must outlive every window.

    void SetUp() override { host = OpenHostWindow(); }

    void TearDown() override {
        if (HWND window = DisplayWindow()) SendMessageA(window, WM_CLOSE, 0, 0);
        machines.clear();
        DestroyWindow(host);
    }

    host::HostedMachine& NewMachine() {
        machines.push_back(std::make_unique<host::HostedMachine>(*library, callbacks));
        machines.back()->Init();
        return *machines.back();
    }

    // 254 is the top colour value: 255 is the no-value mark.
    static void TickColour(host::HostedMachine& machine, COLORREF colour) {
        machine.ClearParameters();
        machine.SetParameter(kRed, GetRValue(colour));
        machine.SetParameter(kGreen, GetGValue(colour));
        machine.SetParameter(kBlue, GetBValue(colour));
        machine.Tick();
    }

    static host::MachineLibrary* library;
    host::HostCallbacks callbacks;
    std::vector<std::unique_ptr<host::HostedMachine>> machines;
    HWND host = nullptr;
};

host::MachineLibrary* DisplayCommandTest::library = nullptr;

// Plays the user at the About box from a thread of its own.
struct AboutBoxUser {
    std::function<void(HWND box)> act;
    std::vector<std::string> failures;
    HWND box = nullptr;
    std::function<void()> body = [this] {
        if (!WaitFor([&] { return (box = FindProcessDialog(kAboutCaption)) != nullptr; })) {
            failures.push_back("no About box appeared");
            return;
        }
        act(box);
        if (!WaitFor([&] { return !IsWindow(box); })) {
            failures.push_back("the About box stayed open");
            PostMessageA(box, WM_CLOSE, 0, 0);
        }
    };
};

// Opens `machine`'s About box and closes it from a helper thread, as a user
// would; what went wrong on the helper's side goes to `failures`.
void ShowAndCloseAbout(host::HostedMachine& machine, std::vector<std::string>& failures) {
    AboutBoxUser user;
    user.act = [](HWND box) { PostMessageA(box, WM_CLOSE, 0, 0); };
    HANDLE thread = StartThread(user.body);
    machine.Command(kAbout);
    ASSERT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
    CloseHandle(thread);
    failures = user.failures;
}

TEST_F(DisplayCommandTest, TheAboutBoxShowsTheCreditsAndOnlyOkEnterOrCloseEndIt) {
    host::HostedMachine& machine = NewMachine();
    TickColour(machine, RGB(0, 0, 0));
    machine.Command(kDisplay);
    ASSERT_TRUE(DisplayShows(RGB(0, 0, 0)));
    HWND display = DisplayWindow();

    struct Case {
        const char* name;
        std::function<void(HWND box)> end;
    };
    const Case cases[] = {
        {"OK", [](HWND box) { PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); }},
        {"Enter", [](HWND box) { PostMessageA(GetDlgItem(box, IDOK), WM_KEYDOWN, VK_RETURN, 0); }},
        {"WM_CLOSE", [](HWND box) { PostMessageA(box, WM_CLOSE, 0, 0); }},
    };
    COLORREF colour = RGB(0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string okText, credits;
        LONG style = 0;
        bool stillOpenAfterEsc = false, keptDrawing = false, ticksReturned = false;
        colour ^= RGB(0, 0, 254);
        AboutBoxUser user;
        user.act = [&](HWND box) {
            style = GetWindowLongA(box, GWL_STYLE);
            okText = ControlText(box, IDOK);
            credits = ControlText(box, 1001);
            // Esc arrives as IDCANCEL and leaves the box open. The new colour
            // shows once frames have run after the Esc, inside the box's loop.
            PostMessageA(GetDlgItem(box, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
            // The player thread goes on ticking, 50 ticks 2 ms apart, and
            // never waits for the box.
            ticksReturned = RunOnThread([&] {
                for (int tick = 0; tick < 50; ++tick, Sleep(2)) TickColour(machine, colour);
            }, 10000);
            keptDrawing = WaitFor([&] { return CentrePixel(display) == colour; });
            stillOpenAfterEsc = IsWindow(box) && IsWindowVisible(box);
            c.end(box);
        };
        HANDLE thread = StartThread(user.body);
        machine.Command(kAbout);  // returns when the box closes
        ASSERT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
        CloseHandle(thread);
        EXPECT_TRUE(user.failures.empty()) << user.failures.front();
        EXPECT_EQ(okText, "OK");
        EXPECT_EQ(style & WS_SYSMENU, 0) << "no system menu";
        for (const char* part : {"QVR Glintwheel", "The Kestrel Loom", GLINTWHEEL_VERSION, "F ", "Esc"})
            EXPECT_NE(credits.find(part), std::string::npos) << part << " missing from: " << credits;
        EXPECT_TRUE(stillOpenAfterEsc);
        EXPECT_TRUE(ticksReturned) << "Tick waited under the About box";
        EXPECT_TRUE(keptDrawing) << "the display stopped drawing under the About box";
    }
}

TEST_F(DisplayCommandTest, TheDisplayDrawsTheMachineThatLastReceivedDisplayOrAbout) {
    host::HostedMachine& first = NewMachine();
    host::HostedMachine& second = NewMachine();
    TickColour(first, RGB(254, 0, 0));
    TickColour(second, RGB(0, 254, 0));

    first.Command(kDisplay);
    ASSERT_TRUE(DisplayShows(RGB(254, 0, 0)));
    HWND window = DisplayWindow();
    second.Command(kDisplay);  // open and active: only records the drawn machine
    EXPECT_TRUE(DisplayShows(RGB(0, 254, 0)));
    EXPECT_EQ(DisplayWindow(), window);

    std::vector<std::string> failures;
    ASSERT_NO_FATAL_FAILURE(ShowAndCloseAbout(first, failures));
    EXPECT_TRUE(DisplayShows(RGB(254, 0, 0)));
}

TEST_F(DisplayCommandTest, DeletingTheDrawnMachineClosesTheDisplayAndOnlyThatOne) {
    host::HostedMachine& drawn = NewMachine();
    host::HostedMachine& other = NewMachine();
    TickColour(drawn, RGB(0, 0, 254));
    drawn.Command(kDisplay);
    ASSERT_TRUE(DisplayShows(RGB(0, 0, 254)));

    other.Delete();
    PumpMessagesFor(200);
    EXPECT_NE(DisplayWindow(), nullptr);
    TickColour(drawn, RGB(254, 254, 0));
    EXPECT_TRUE(DisplayShows(RGB(254, 254, 0)));

    drawn.Delete();
    EXPECT_TRUE(PumpMessagesUntil([] { return DisplayWindow() == nullptr; }));

    host::HostedMachine& next = NewMachine();
    TickColour(next, RGB(0, 254, 254));
    next.Command(kDisplay);
    EXPECT_TRUE(DisplayShows(RGB(0, 254, 254)));
}

// Another machine that was there all along takes the display over once the
// drawn one's deletion has closed it: by Display, or by About and then Display.
TEST_F(DisplayCommandTest, AfterTheDrawnMachineIsDeletedDisplayOnAnotherOpensAndDrawsIt) {
    struct Case {
        const char* name;
        bool aboutFirst;
    };
    for (const Case& c : {Case{"Display", false}, Case{"About, then Display", true}}) {
        SCOPED_TRACE(c.name);
        host::HostedMachine& drawn = NewMachine();
        host::HostedMachine& other = NewMachine();
        TickColour(drawn, RGB(254, 0, 0));
        TickColour(other, RGB(0, 254, 0));
        drawn.Command(kDisplay);
        ASSERT_TRUE(DisplayShows(RGB(254, 0, 0)));
        drawn.Delete();
        ASSERT_TRUE(PumpMessagesUntil([] { return DisplayWindow() == nullptr; }));

        if (c.aboutFirst) {
            std::vector<std::string> failures;
            ASSERT_NO_FATAL_FAILURE(ShowAndCloseAbout(other, failures));
            EXPECT_TRUE(failures.empty()) << failures.front();
            EXPECT_EQ(DisplayWindow(), nullptr) << "About opened the display";
        }
        other.Command(kDisplay);
        EXPECT_TRUE(DisplayShows(RGB(0, 254, 0)));
        TickColour(other, RGB(0, 0, 254));
        EXPECT_TRUE(DisplayShows(RGB(0, 0, 254))) << "the frames stopped following the machine's values";

        if (HWND window = DisplayWindow()) SendMessageA(window, WM_CLOSE, 0, 0);
        machines.clear();
    }
}

TEST_F(DisplayCommandTest, DeletingAMachineTheDisplayLeftForAnotherKeepsItDrawing) {
    host::HostedMachine& first = NewMachine();
    host::HostedMachine& second = NewMachine();
    TickColour(first, RGB(254, 0, 0));
    TickColour(second, RGB(0, 254, 0));
    first.Command(kDisplay);
    ASSERT_TRUE(DisplayShows(RGB(254, 0, 0)));
    second.Command(kDisplay);
    ASSERT_TRUE(DisplayShows(RGB(0, 254, 0)));
    HWND window = DisplayWindow();

    first.Delete();
    PumpMessagesFor(200);
    EXPECT_EQ(DisplayWindow(), window);
    TickColour(second, RGB(254, 0, 254));
    EXPECT_TRUE(DisplayShows(RGB(254, 0, 254)));
}

TEST_F(DisplayCommandTest, VideoItemsShapeTheNextWindowNotTheOpenOne) {
    host::HostedMachine& machine = NewMachine();
    machine.Command(kDisplay);
    ASSERT_TRUE(PumpMessagesUntil([] { return DisplayWindow() != nullptr; }));
    machine.Command(256 + 8);  // 1024x768
    EXPECT_EQ(machine.SubMenu(0)[8], std::string("\x95  1024x768", 12));
    RECT client;
    GetClientRect(DisplayWindow(), &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);

    PostMessageA(DisplayWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpMessagesUntil([] { return DisplayWindow() == nullptr; }));
    machine.Command(kDisplay);
    ASSERT_TRUE(PumpMessagesUntil([] { return DisplayWindow() != nullptr; }));
    GetClientRect(DisplayWindow(), &client);
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    machine.Command(256 + 6);  // back to 640x480 for the tests after this one
}

}  // namespace
