// The player's main window: its menu is the machine's command list, the
// Video submenu is read from the machine each time it opens, and its panel
// plays the machine's parameters by hand. The panel is driven through its
// controls' own messages; what it plays is read from the machine's
// GlobalValues block as the next Tick finds it.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

#include "player/DisplayLookup.h"
#include "player/capture/Capture.h"
#include "player/PlayerWindow.h"
#include "player/WindowPlacement.h"
#include "player/host/MachineMenu.h"
#include "player/transport/TickPipeline.h"
#include "player/transport/TickWriter.h"
#include "testsupport/WindowTestSupport.h"

namespace {

// A machine with the player's window on it; ticks are played by the test, on its own thread.
class PlayerWindowTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
        machine.emplace(library, callbacks);
        machine->Init();
        MakeWindow();
        ASSERT_TRUE(window->Create(error)) << error;
    }
    // A window, its ticks' exchange, its recording and the recording's writer thread, all new.
    void MakeWindow() {
        window.reset();
        writer.reset();
        recording.reset();
        exchange.emplace(library.Description());
        recording.emplace(host::ParametersOf(library.Description()), "the window's tests", *exchange);
        writer.emplace(*exchange, *recording, nullptr);
        window.emplace(*machine, library.Description(), *exchange, *recording);
    }
    // The window's end posts WM_QUIT, as the player's main window should; no
    // loop here takes it, and the next test's first modal loop (the colour
    // dialog's) would end at once on it.
    void TearDown() override {
        window.reset();
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }

    int IndexOf(const std::string& name) const {
        for (int i = 0; i < library.Description().numGlobalParameters; ++i)
            if (name == library.Description().parameters[i]->name) return i;
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }
    const player::PanelRow& Row(const std::string& name) { return window->Panel().Rows()[IndexOf(name)]; }
    HWND Control(const std::string& name) { return GetDlgItem(window->Window(), Row(name).controlId); }
    std::string ValueShown(const std::string& name) {
        char text[16] = {};
        GetWindowTextA(GetDlgItem(window->Window(), Row(name).valueId), text, sizeof text);
        return text;
    }

    // A hand on the control, as Windows reports it to the window.
    void MoveSlider(const std::string& name, int32_t position) {
        HWND slider = Control(name);
        SendMessageA(slider, TBM_SETPOS, TRUE, position);
        SendMessageA(window->Window(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(slider));
    }
    void ChooseFromList(const std::string& name, int item) {
        HWND list = Control(name);
        SendMessageA(list, CB_SETCURSEL, item, 0);
        SendMessageA(window->Window(), WM_COMMAND, MAKEWPARAM(Row(name).controlId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
    }
    void Click(const std::string& name) { SendMessageA(Control(name), BM_CLICK, 0, 0); }
    // A key going down on the focused control, through the player's message loop's first step.
    bool PressKey(unsigned key) {
        MSG message = KeyDown(GetFocus() ? GetFocus() : window->Window(), key);
        return window->PreTranslate(message);
    }

    // One tick as the player plays it: the song's row with the hand's changes
    // over it written into the machine and recorded (once the writer thread
    // has written it), then Tick. Returns the block as Tick found it.
    std::vector<int32_t> PlayTick(const player::SongRow& songRow = {}, const player::Tempo& tempo = {120, 4}) {
        player::SongRow row = songRow;
        row.resize(library.Description().numGlobalParameters);
        exchange->Deliver(row, true);
        player::WriteRow(*machine, row);
        player::TickDone done;
        done.row = &row;
        done.tempo = tempo;
        exchange->Played(player::Tick(), done);
        writer->Drain();
        return TickWithBlock();
    }
    std::vector<int32_t> TickWithBlock() {
        std::vector<int32_t> block;
        for (int i = 0; i < library.Description().numGlobalParameters; ++i) block.push_back(machine->Parameter(i));
        machine->Tick();
        return block;
    }
    // The block a tick should find: every parameter's no-value mark but the ones named.
    std::vector<int32_t> Block(const std::map<std::string, int32_t>& values) {
        std::vector<int32_t> block;
        for (int i = 0; i < library.Description().numGlobalParameters; ++i)
            block.push_back(library.Description().parameters[i]->noValue);
        for (const auto& [name, value] : values) block[IndexOf(name)] = value;
        return block;
    }
    // What a machine holds after a tick that found `block`: each value
    // delivered, the others kept; a trigger only on the tick it comes.
    std::vector<int32_t> Held(std::vector<int32_t> held, const std::vector<int32_t>& block) {
        for (int i = 0; i < library.Description().numGlobalParameters; ++i) {
            const host::ParameterRecord& parameter = *library.Description().parameters[i];
            if (block[i] != parameter.noValue)
                held[i] = block[i];
            else if (parameter.type == 1)
                held[i] = 0;
        }
        return held;
    }
    // What a new machine holds: every parameter's default, triggers off.
    std::vector<int32_t> Defaults() {
        std::vector<int32_t> held;
        for (int i = 0; i < library.Description().numGlobalParameters; ++i) {
            const host::ParameterRecord& parameter = *library.Description().parameters[i];
            held.push_back(parameter.type == 1 ? 0 : parameter.defaultValue);
        }
        return held;
    }
    // Played from its first row into a new machine, what the machine holds after each tick of the take.
    std::vector<std::vector<int32_t>> Replay(const std::string& path) {
        player::ReadResult<player::Song> take = player::LoadSong(path, host::ParametersOf(library.Description()));
        EXPECT_TRUE(take.Ok()) << (take.Ok() ? "" : take.errors.front().Text());
        std::vector<std::vector<int32_t>> replayed;
        std::vector<int32_t> held = Defaults();
        if (!take.Ok()) return replayed;
        for (const player::SongRow& row : take.value->rows) {
            player::WriteRow(*machine, row);
            replayed.push_back(held = Held(held, TickWithBlock()));
        }
        return replayed;
    }
    player::SongRow SongRowWith(const std::string& name, int32_t value) {
        player::SongRow row(library.Description().numGlobalParameters);
        row[IndexOf(name)] = value;
        return row;
    }

    host::MachineLibrary library;
    host::HostCallbacks callbacks;
    std::optional<host::HostedMachine> machine;
    std::optional<player::TickExchange> exchange;
    std::optional<player::Recording> recording;
    std::optional<player::TickWriter> writer;
    std::optional<player::PlayerWindow> window;
};

// The Video submenu's item of that label, issued from the window's menu as a hand chooses it.
void ChooseVideoItem(player::PlayerWindow& window, host::HostedMachine& machine,
                     const host::MachineDescription& description, const std::string& label) {
    const host::MenuEntry* video = host::FindEntry(host::MenuEntries(description), "Video");
    ASSERT_NE(video, nullptr);
    const host::SubMenuItem* item = host::FindItem(host::ReadSubMenu(machine.SubMenu(video->subMenu)), label);
    ASSERT_NE(item, nullptr) << label;
    SendMessageA(window.Window(), WM_COMMAND, item->command, 0);
}

RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The display opens at the desktop's corner; the player's window stands
// beside it, for the size the Video submenu chose, and inside the work area.
TEST_F(PlayerWindowTest, TheWindowStandsBesideTheDisplayOfTheChosenSize) {
    RECT workArea = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    for (const char* size : {"640x480", "1024x768", "1280x1024", "800x600"}) {
        SCOPED_TRACE(size);
        ChooseVideoItem(*window, *machine, library.Description(), size);
        machine->Command(host::FindEntry(host::MenuEntries(library.Description()), "Display")->command);
        HWND display = player::FindDisplayWindow();
        ASSERT_NE(display, nullptr);
        RECT player = WindowRect(window->Window());
        RECT displayed = WindowRect(display);
        RECT overlap;
        EXPECT_FALSE(IntersectRect(&overlap, &player, &displayed))
            << "player " << player.left << "," << player.top << " display to " << displayed.right << ","
            << displayed.bottom;
        EXPECT_TRUE(Inside(player, workArea));
        SendMessageA(display, WM_CLOSE, 0, 0);
    }
}

// Where the window goes when the work area is small: right of the display if
// it fits, else below it, else the corner of the work area that the display
// covers least; never outside it.
TEST(WindowPlacementTest, BesideTheDisplayOrBelowItOrInTheCornerAlwaysInsideTheWorkArea) {
    const RECT display = {0, 0, 660, 500};
    struct Case {
        const char* name;
        RECT workArea;
        SIZE size;
        RECT placed;
    };
    const Case cases[] = {
        {"to the right", {0, 0, 2560, 1600}, {700, 600}, {660, 0, 1360, 600}},
        {"to the right, a work area below a top bar", {0, 30, 2560, 1600}, {700, 600}, {660, 30, 1360, 630}},
        {"below, too narrow beside", {0, 0, 1024, 1200}, {700, 600}, {0, 500, 700, 1100}},
        {"in the corner, room for neither", {0, 0, 1024, 768}, {700, 600}, {324, 168, 1024, 768}},
        {"cut down to a work area smaller than it", {0, 0, 640, 480}, {700, 600}, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT placed = player::PlaceBeside(display, c.size, c.workArea);
        EXPECT_EQ(placed.left, c.placed.left);
        EXPECT_EQ(placed.top, c.placed.top);
        EXPECT_EQ(placed.right, c.placed.right);
        EXPECT_EQ(placed.bottom, c.placed.bottom);
    }
}

TEST_F(PlayerWindowTest, TheVideoSubmenuShowsTheItemsInForceAsChecked) {
    HMENU menu = GetMenu(window->Window());
    // The machine's three entries, then the player's own Record.
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    char text[32] = {};
    GetMenuStringA(menu, 1, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Display");
    GetMenuStringA(menu, 2, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "About");
    GetMenuStringA(menu, 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Record");

    HMENU video = GetSubMenu(menu, 0);
    auto checked = [&](UINT item) { return (GetMenuState(video, item, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    SendMessageA(window->Window(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(video), 0);
    ASSERT_EQ(GetMenuItemCount(video), 10);
    EXPECT_TRUE(GetMenuState(video, 2, MF_BYPOSITION) & MF_SEPARATOR);
    GetMenuStringA(video, 264, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "1024x768");
    EXPECT_TRUE(checked(257)) << "Windowed";
    EXPECT_TRUE(checked(262)) << "640x480";
    EXPECT_FALSE(checked(264));

    // Choosing an item sends the host's number; the next opening shows it.
    SendMessageA(window->Window(), WM_COMMAND, 264, 0);
    SendMessageA(window->Window(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(video), 0);
    EXPECT_EQ(GetMenuItemCount(video), 10);
    EXPECT_TRUE(checked(264));
    EXPECT_FALSE(checked(262));
}

BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
    char text[128] = {};
    GetWindowTextA(child, text, sizeof text);
    reinterpret_cast<std::vector<std::string>*>(texts)->push_back(text);
    return TRUE;
}

TEST_F(PlayerWindowTest, ShowsEveryParameterWithItsNameRangeAndValue) {
    std::vector<std::string> texts;
    EnumChildWindows(window->Window(), CollectText, reinterpret_cast<LPARAM>(&texts));
    auto shows = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    const host::MachineDescription& description = library.Description();
    for (int i = 0; i < description.numGlobalParameters; ++i)
        EXPECT_TRUE(shows(description.parameters[i]->name)) << description.parameters[i]->name;
    // The blank scene reads no parameter but the background: the sliders span
    // the whole range, the fields show the values in the host's hexadecimal.
    struct Expected {
        const char* name;
        int32_t maxValue;
        const char* value;
    };
    for (const Expected& slider : {Expected{"Param1", 0xFFFE, "0000"}, Expected{"Param4", 0xFFFE, "0000"},
                                   Expected{"Param5", 0xFE, "00"}, Expected{"Blue", 0xFE, "00"}}) {
        EXPECT_EQ(SendMessageA(Control(slider.name), TBM_GETRANGEMIN, 0, 0), 0) << slider.name;
        EXPECT_EQ(SendMessageA(Control(slider.name), TBM_GETRANGEMAX, 0, 0), slider.maxValue) << slider.name;
        EXPECT_EQ(ValueShown(slider.name), slider.value) << slider.name;
    }
    // Mode: the seven scenes by name.
    HWND modes = Control("Mode");
    ASSERT_EQ(SendMessageA(modes, CB_GETCOUNT, 0, 0), 7);
    char item[64] = {};
    SendMessageA(modes, CB_GETLBTEXT, 6, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "06  waving flag");
    EXPECT_EQ(SendMessageA(modes, CB_GETCURSEL, 0, 0), 0);
    for (const char* trigger : {"Trigger1", "Trigger4"}) {
        char className[32] = {};
        GetClassNameA(Control(trigger), className, sizeof className);
        EXPECT_STREQ(className, "Button") << trigger;
    }
    EXPECT_TRUE(shows("Space, Z")) << "the keys are listed in the window";
}

// The description beside a row's field: the label that follows it in the window.
std::string DescriptionShown(HWND field) {
    char text[128] = {};
    GetWindowTextA(GetWindow(field, GW_HWNDNEXT), text, sizeof text);
    return text;
}

TEST_F(PlayerWindowTest, EachRowSaysWhatItsParameterDoesInTheSceneShownAndItsSliderSpansItsValues) {
    struct Case {
        int32_t mode;
        const char* name;
        const char* description;
        int32_t sliderTop;  // 0: not a slider
    };
    const Case cases[] = {
        {0, "Param1", "unused here", 0xFFFE},
        {1, "Param1", "points (0-03E8)", 0x3E8},
        {1, "Param2", "unused here", 0xFFFE},
        {1, "Param6", "red tint (0-FE)", 0xFE},
        {1, "Trigger1", "scatters the points anew", 0},
        {1, "Trigger2", "unused here", 0},
        {1, "Red", "Background Redness (0-FE)", 0xFE},
        {1, "Mode", "Mode", 0},
        {2, "Param1", "unused here", 0xFFFE},
        {3, "Param8", "particle size (0-FE)", 0xFE},
        {3, "Trigger1", "unused here", 0},
        {5, "Param2", "spin, on from 8000 (0-8000)", 0x8000},
        {5, "Param4", "orbit, faster at each 199A (0-E666)", 0xE666},
        {6, "Param6", "turn about Y (0-FE)", 0xFE},
        {0x0A, "Param1", "unused here", 0xFFFE},  // above the scenes: the blank one
    };
    for (const Case& c : cases) {
        // As a song gives the mode, so no starting values come with it.
        PlayTick(SongRowWith("Mode", c.mode));
        window->Panel().ShowValuesInForce();
        std::string where = std::string(c.name) + " in mode " + std::to_string(c.mode);
        EXPECT_EQ(DescriptionShown(GetDlgItem(window->Window(), Row(c.name).valueId)), c.description) << where;
        if (c.sliderTop) {
            EXPECT_EQ(SendMessageA(Control(c.name), TBM_GETRANGEMAX, 0, 0), c.sliderTop) << where;
        }
    }
    std::vector<std::string> texts;
    EnumChildWindows(window->Window(), CollectText, reinterpret_cast<LPARAM>(&texts));
    for (const std::string& text : texts) EXPECT_EQ(text.find("Parameter "), std::string::npos) << text;
}

TEST_F(PlayerWindowTest, AHandChoosingASceneThatWouldShowNothingGivesItTheDemosStartingValues) {
    // Every value at 0: the star field's plane would be seen edge on, a flat line.
    EXPECT_TRUE(PressKey('5'));
    EXPECT_EQ(PlayTick(), Block({{"Mode", 5}, {"Param1", 0x1000}, {"Param2", 0x8000}, {"Param4", 0x2000}}));
    EXPECT_EQ(window->Message(),
              "The star field showed nothing with these at 0; the demo's starting values: Param1 1000, Param2 8000, "
              "Param4 2000");
    // The particle burst has particles and births now: it is chosen alone.
    ChooseFromList("Mode", 3);
    EXPECT_EQ(PlayTick(), Block({{"Mode", 3}}));
    // A song's value of 0 empties the swarm; a value set by hand (the blue
    // tint) is kept, the others at 0 start as the demo's.
    PlayTick(SongRowWith("Param1", 0));
    MoveSlider("Param8", 0x11);
    EXPECT_TRUE(PressKey(VK_NUMPAD1));
    EXPECT_EQ(PlayTick(), Block({{"Mode", 1}, {"Param1", 0x3E8}, {"Param5", 0xE0}, {"Param6", 0xC0},
                                 {"Param7", 0x30}, {"Param8", 0x11}}));
    EXPECT_EQ(ValueShown("Param1"), "03E8");
    // A song's own choice of a scene is played as it is.
    PlayTick(SongRowWith("Param1", 0));
    EXPECT_EQ(PlayTick(SongRowWith("Mode", 3)), Block({{"Mode", 3}}));
}

TEST_F(PlayerWindowTest, AValueTypedIntoItsFieldReachesTheNextTickAsAHandsChange) {
    auto type = [&](const std::string& name, const std::string& keys) {
        HWND field = GetDlgItem(window->Window(), Row(name).valueId);
        SetFocus(field);
        SendMessageA(field, EM_SETSEL, 0, -1);
        for (char key : keys) SendMessageA(field, WM_CHAR, static_cast<WPARAM>(key), 1);
        return PressKey(VK_RETURN);
    };
    PlayTick(SongRowWith("Mode", 1));
    window->Panel().ShowValuesInForce();
    // Beyond the swarm's slider, which stops at its thousand points.
    EXPECT_TRUE(type("Param1", "2000"));
    EXPECT_EQ(PlayTick(), Block({{"Param1", 0x2000}}));
    EXPECT_EQ(SendMessageA(Control("Param1"), TBM_GETPOS, 0, 0), 0x3E8);
    EXPECT_EQ(ValueShown("Param1"), "2000");
    // Only hexadecimal digits go in, in upper case, as many as the parameter has.
    EXPECT_TRUE(type("Param5", "xg7fz"));
    EXPECT_EQ(ValueShown("Param5"), "7F");
    EXPECT_EQ(PlayTick(), Block({{"Param5", 0x7F}}));
    EXPECT_TRUE(type("Trigger1", "1"));
    EXPECT_EQ(PlayTick(), Block({{"Trigger1", 1}}));
    // Leaving the field takes what was typed too.
    HWND red = GetDlgItem(window->Window(), Row("Red").valueId);
    SetFocus(red);
    SendMessageA(red, EM_SETSEL, 0, -1);
    SendMessageA(red, WM_CHAR, 'c', 1);
    SetFocus(Control("Red"));
    EXPECT_EQ(PlayTick(), Block({{"Red", 0x0C}}));
    // The no-value mark is not a value: refused, said, and the value in force shown again.
    EXPECT_TRUE(type("Green", "FF"));
    EXPECT_EQ(ValueShown("Green"), "00");
    EXPECT_EQ(window->Message(), "Green takes 0 to FE in hexadecimal; \"FF\" is not one of them");
    // Esc drops what was typed.
    HWND blue = GetDlgItem(window->Window(), Row("Blue").valueId);
    SetFocus(blue);
    SendMessageA(blue, WM_CHAR, '4', 1);
    EXPECT_TRUE(PressKey(VK_ESCAPE));
    EXPECT_EQ(ValueShown("Blue"), "00");
    // Digits typed into a field are the field's, not the keys that choose the mode.
    EXPECT_TRUE(type("Mode", "4"));
    EXPECT_EQ(PlayTick(), Block({{"Mode", 4}}));
}

// Enter or Esc ends the typing and hands the keys back to the panel: the
// next key plays at once, and the field keeps what it shows.
TEST_F(PlayerWindowTest, AfterEnterOrEscInAFieldTheKeysPlayAtOnce) {
    struct Case {
        const char* field;
        const char* typed;
        unsigned endKey;
        const char* shown;  // the field afterwards
        unsigned playKey;
        std::map<std::string, int32_t> played;
    };
    const Case cases[] = {
        {"Param8", "40", VK_RETURN, "40", '2', {{"Mode", 2}}},
        {"Param1", "10", VK_RETURN, "0010", 'X', {{"Trigger2", 1}}},
        {"Red", "1", VK_ESCAPE, "00", VK_SPACE, {{"Trigger1", 1}}},
        {"Mode", "6", VK_RETURN, "06", 'C', {{"Trigger3", 1}}},
        {"Trigger3", "1", VK_RETURN, "0", 'V', {{"Trigger4", 1}}},
        {"Blue", "7", VK_ESCAPE, "00", VK_NUMPAD4, {{"Mode", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        HWND field = GetDlgItem(window->Window(), Row(c.field).valueId);
        SetFocus(field);
        SendMessageA(field, EM_SETSEL, 0, -1);
        for (const char* key = c.typed; *key; ++key) SendMessageA(field, WM_CHAR, static_cast<WPARAM>(*key), 1);
        EXPECT_TRUE(PressKey(c.endKey));
        PlayTick();
        EXPECT_TRUE(PressKey(c.playKey));
        EXPECT_EQ(PlayTick(), Block(c.played));
        window->Panel().ShowValuesInForce();
        EXPECT_EQ(ValueShown(c.field), c.shown);
    }
    // D opens the display too.
    EXPECT_TRUE(PressKey('D'));
    HWND display = player::FindDisplayWindow();
    EXPECT_NE(display, nullptr);
    if (display) SendMessageA(display, WM_CLOSE, 0, 0);
}

TEST_F(PlayerWindowTest, ResizingTheWindowWidensTheSlidersButNeverHidesALabel) {
    auto width = [](HWND control) {
        RECT box{};
        GetWindowRect(control, &box);
        return box.right - box.left;
    };
    RECT frame{};
    GetWindowRect(window->Window(), &frame);
    int before = width(Control("Param1"));
    SetWindowPos(window->Window(), nullptr, 0, 0, frame.right - frame.left + 200, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(width(Control("Param1")), before + 200);
    EXPECT_EQ(width(Control("Blue")), before + 200);
    // Smaller than the least size: the window stops there.
    MINMAXINFO limits{};
    SendMessageA(window->Window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_GT(limits.ptMinTrackSize.x, 300);
    EXPECT_GT(limits.ptMinTrackSize.y, 17 * 20);
}

// Every message waiting for the window's thread handled, so every window is painted.
void Settle() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

BOOL CALLBACK CollectChild(HWND child, LPARAM children) {
    reinterpret_cast<std::vector<HWND>*>(children)->push_back(child);
    return TRUE;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

RECT ClientRectOf(HWND child, HWND parent) {
    RECT box{};
    GetWindowRect(child, &box);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

// How wide the control's text is drawn in its own font.
int TextWidthOf(HWND control) {
    char text[256] = {};
    int length = GetWindowTextA(control, text, sizeof text);
    HDC context = GetDC(control);
    HGDIOBJ before = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(context, text, length, &size);
    SelectObject(context, before);
    ReleaseDC(control, context);
    return size.cx;
}

// How big `text` is drawn in `control`'s font, broken at blanks into lines
// `width` wide (a word wider than that broken inside it).
SIZE WrappedSize(HWND control, const std::string& text, int width) {
    HDC context = GetDC(control);
    HGDIOBJ before = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    RECT box = {0, 0, width, 0};
    DrawTextA(context, text.c_str(), -1, &box, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    SelectObject(context, before);
    ReleaseDC(control, context);
    return {box.right, box.bottom};
}

// What is wrong with the window's controls as they are placed now: a control
// outside the client area or over another, or a text wider than its place;
// the status bar's `message` not whole in its part.
std::vector<std::string> LayoutFaults(HWND window, const std::string& message) {
    std::vector<HWND> children;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
    RECT client{};
    GetClientRect(window, &client);
    std::vector<std::string> faults;
    std::vector<std::pair<RECT, std::string>> placed;
    for (HWND child : children) {
        if (GetParent(child) != window || !IsWindowVisible(child)) continue;  // a list's own parts
        char text[256] = {};
        GetWindowTextA(child, text, sizeof text);
        std::string name = ClassOf(child) + " \"" + text + "\"";
        RECT box = ClientRectOf(child, window);
        if (box.left < client.left || box.top < client.top || box.right > client.right || box.bottom > client.bottom)
            faults.push_back(name + " is outside the window");
        // A button's and a field's own edges and margins take a few pixels of their width.
        int room = box.right - box.left - (ClassOf(child) == "Static" ? 0 : 8);
        // The status bar's messages are any length; an owner-drawn button draws no text.
        bool drawsItsText = ClassOf(child) != "msctls_statusbar32" &&
                            (GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) != BS_OWNERDRAW;
        if (drawsItsText && TextWidthOf(child) > room)
            faults.push_back(name + " is cut: " + std::to_string(TextWidthOf(child)) + " pixels in " +
                             std::to_string(room));
        // The status bar's parts: the message, on as many lines as it takes, and the position on one.
        for (int index = 0; ClassOf(child) == "msctls_statusbar32" && index < 2; ++index) {
            RECT part{};
            SendMessageA(child, SB_GETRECT, index, reinterpret_cast<LPARAM>(&part));
            char position[256] = {};
            if (index == 1) SendMessageA(child, SB_GETTEXTA, index, reinterpret_cast<LPARAM>(position));
            const std::string shown = index == 0 ? message : position;
            SIZE size = WrappedSize(child, shown, index == 0 ? part.right - part.left - 6 : 100000);
            if (size.cx > part.right - part.left - 6 || size.cy > part.bottom - part.top)
                faults.push_back("the status bar's \"" + shown + "\" is cut: " + std::to_string(size.cx) + " by " +
                                 std::to_string(size.cy) + " pixels in " + std::to_string(part.right - part.left) +
                                 " by " + std::to_string(part.bottom - part.top));
        }
        for (const auto& [other, otherName] : placed) {
            RECT both{};
            if (IntersectRect(&both, &box, &other)) faults.push_back(name + " overlaps " + otherName);
        }
        placed.push_back({box, name});
    }
    return faults;
}

// Whether the picture holds a pixel darker than the window's background, as text is drawn.
bool HasTextPixels(const player::Image& picture, const RECT& box) {
    for (int y = std::max<LONG>(box.top, 0); y < std::min<LONG>(box.bottom, picture.height); ++y)
        for (int x = std::max<LONG>(box.left, 0); x < std::min<LONG>(box.right, picture.width); ++x)
            if (picture.PixelAt(x, y).r < 0x60) return true;
    return false;
}

player::Image Picture(HWND window) {
    Settle();
    player::Image picture;
    std::string error;
    EXPECT_TRUE(player::CaptureClientArea(window, picture, error)) << error;
    return picture;
}

// With GLINTWHEEL_PANEL_SHOTS naming a folder, the picture goes there as NAME.png, for a person to look at.
void WriteShot(const player::Image& picture, const std::string& name) {
    const char* folder = getenv("GLINTWHEEL_PANEL_SHOTS");
    if (!folder) return;
    std::string error;
    player::files::WriteRules replacing;
    replacing.existing = player::files::Existing::Replace;
    EXPECT_TRUE(player::WritePng(std::string(folder) + "/" + name + ".png", picture, replacing, error)) << error;
}

// A folder of the test's own under the Wine prefix's temporary folder, removed with what is in it.
struct ScratchFolder {
    ScratchFolder() {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        path = std::string(temp) + "glintwheel-recording-" + std::to_string(GetCurrentProcessId());
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);  // left by an earlier run that crashed under the same id
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);  // never throws out of a failing test
    }
    std::string path;
};

// The window dragged to each size in steps, as a hand on its frame resizes
// it, then looked at: every text whole and apart from the others, every
// value shown, and nothing left over from the sizes before it (what shows is
// what the window draws when it is drawn anew).
TEST_F(PlayerWindowTest, AtEverySizeEveryTextIsWholeApartAndShown) {
    HWND frame = window->Window();
    player::Song song;  // as long as the demo, the status bar's position at its widest
    song.tempo = {120, 4};
    song.rows.assign(800, player::SongRow(16));
    window->ShowPlaying({&song, "demo.song", "QVR Glintwheel", 0}, [] { return player::PlayPosition{799, 799}; });
    // The status bar's longest messages: each of the particle burst's
    // starting values, and a file's path wider than the message's part.
    auto burstsStartingValues = [&] {
        for (const char* name : {"Param1", "Param2", "Param3", "Param4"}) exchange->Change(IndexOf(name), 0);
        PlayTick();
        EXPECT_TRUE(PressKey('3'));
        PlayTick();
        window->Panel().ShowValuesInForce();
        EXPECT_EQ(window->Message().rfind("The particle burst showed nothing with these at 0", 0), 0u)
            << window->Message();
    };
    ScratchFolder scratch;
    std::string longPath = scratch.path + "\\" + std::string(120, 'x');
    CreateDirectoryA(longPath.c_str(), nullptr);
    longPath += "\\snapshots.txt";
    std::ofstream(longPath) << "nonsense\n";
    burstsStartingValues();
    MINMAXINFO limits{};
    SendMessageA(frame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT start{};
    GetWindowRect(frame, &start);
    SIZE standard = {start.right - start.left, start.bottom - start.top};
    struct Size {
        const char* name;
        SIZE size;
    };
    const Size sizes[] = {{"default", standard},
                          {"wide", {standard.cx + 500, standard.cy + 200}},
                          {"minimum", {limits.ptMinTrackSize.x, limits.ptMinTrackSize.y}},
                          {"default-again", standard}};
    SIZE now = standard;
    for (const Size& target : sizes) {
        for (int step = 1; step <= 8; ++step) {
            SIZE between = {now.cx + (target.size.cx - now.cx) * step / 8,
                            now.cy + (target.size.cy - now.cy) * step / 8};
            SetWindowPos(frame, nullptr, 0, 0, between.cx, between.cy, SWP_NOMOVE | SWP_NOZORDER);
            Settle();
        }
        now = target.size;
        RECT reached{};
        GetWindowRect(frame, &reached);
        EXPECT_EQ(reached.right - reached.left, target.size.cx) << target.name;

        // Each scene's descriptions, the particle burst's longest.
        for (int32_t mode = 6; mode >= 0; --mode) {
            PlayTick(SongRowWith("Mode", mode));
            window->Panel().ShowValuesInForce();
            for (const std::string& fault : LayoutFaults(frame, window->Message()))
                ADD_FAILURE() << target.name << ", mode " << mode << ": " << fault;
        }
        window->KeepSnapshotsIn(longPath);
        for (const std::string& fault : LayoutFaults(frame, window->Message()))
            ADD_FAILURE() << target.name << ", a long path: " << fault;
        WriteShot(Picture(frame), target.name + std::string("-long-path"));
        burstsStartingValues();
        for (const std::string& fault : LayoutFaults(frame, window->Message()))
            ADD_FAILURE() << target.name << ", the starting values: " << fault;
        player::Image shown = Picture(frame);
        WriteShot(shown, target.name);
        std::vector<int32_t> values = exchange->ValuesInForce();
        for (const player::PanelRow& row : window->Panel().Rows()) {
            EXPECT_EQ(ValueShown(row.name), player::FormatValue(values[row.index], row.digits)) << target.name;
            EXPECT_TRUE(HasTextPixels(shown, ClientRectOf(GetDlgItem(frame, row.valueId), frame)))
                << target.name << ": " << row.name << "'s value is not drawn";
        }
        RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        player::Image anew = Picture(frame);
        ASSERT_EQ(shown.width, anew.width);
        size_t stale = 0;
        for (size_t i = 0; i < shown.rgb.size(); i += 3) stale += !std::equal(&shown.rgb[i], &shown.rgb[i] + 3, &anew.rgb[i]);
        EXPECT_EQ(stale, 0u) << target.name << ": pixels left from an earlier size";
    }
}

// Where a slider's thumb stands across its channel: 0 at the left end, 1 at the right.
double ThumbPlace(HWND slider) {
    RECT thumb{}, channel{};
    SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    double travel = (channel.right - channel.left) - (thumb.right - thumb.left);
    return ((thumb.left + thumb.right) / 2.0 - channel.left - (thumb.right - thumb.left) / 2.0) / travel;
}

// A scene change that changes a slider's range but not its value moves the
// thumb to where the value is in the new range.
TEST_F(PlayerWindowTest, ASlidersThumbStandsAtItsValueInTheRangeOfTheSceneShown) {
    PlayTick(SongRowWith("Mode", 1));
    window->Panel().ShowValuesInForce();
    MoveSlider("Param1", 0x3E8);  // the swarm's thousand points: the slider's right end
    PlayTick();
    EXPECT_NEAR(ThumbPlace(Control("Param1")), 1.0, 0.03);
    struct Case {
        int32_t mode;
        double place;
    };
    const double low = 0x3E8 / double(0xFFFE);  // where 03E8 is in the whole range
    const Case cases[] = {{0, low}, {1, 1.0}, {5, low}, {3, 1.0}, {2, low}};
    for (const Case& c : cases) {
        PlayTick(SongRowWith("Mode", c.mode));
        window->Panel().ShowValuesInForce();
        EXPECT_EQ(ValueShown("Param1"), "03E8");
        EXPECT_NEAR(ThumbPlace(Control("Param1")), c.place, 0.03) << "mode " << c.mode;
    }
    WriteShot(Picture(window->Window()), "slider-after-scene-change");
}

std::string StatusPart(HWND window, int part) {
    char text[256] = {};
    SendMessageA(FindWindowExA(window, nullptr, STATUSCLASSNAMEA, nullptr), SB_GETTEXTA, part,
                 reinterpret_cast<LPARAM>(text));
    return text;
}

std::string Title(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST_F(PlayerWindowTest, TheTitleAndTheStatusBarSayWhatIsPlayingWhereAndHowItLoops) {
    // A host song's part: 800 rows at 8 a second, rows 64 to 575 repeated.
    player::Song song;
    song.tempo = {120, 4};
    song.rows.assign(800, player::SongRow(16));
    song.loopStart = 64;
    song.loopEnd = 576;
    player::PlayPosition now;
    window->ShowPlaying({&song, "Z:\\songs\\my tune.bmx", "Glint 2", 0}, [&] { return now; });
    EXPECT_EQ(Title(window->Window()), "my tune.bmx, Glint 2 - glintwheel-host");
    EXPECT_EQ(StatusPart(window->Window(), 1), "tick 0 of 576, 0.0 s of 72.0 s, loops from tick 64");
    EXPECT_EQ(window->Message(), "Record, in the menu, writes what is played to a song file");
    // The position follows the ticks as the controls follow the values.
    now = {300, 245};
    SendMessageA(window->Window(), WM_TIMER, 1, 0);
    EXPECT_EQ(StatusPart(window->Window(), 1), "tick 245 of 576, 30.6 s of 72.0 s, loops from tick 64");

    // Ticks without a song.
    now = {100, 0};
    window->ShowPlaying({nullptr, "", "QVR Glintwheel", 0.119}, [&] { return now; });
    EXPECT_EQ(Title(window->Window()), "no song, QVR Glintwheel - glintwheel-host");
    EXPECT_EQ(StatusPart(window->Window(), 1), "tick 100, 11.9 s, no song to loop");
}

TEST_F(PlayerWindowTest, AChangeByHandReachesTheNextTickOnlyWithEveryOtherCellEmpty) {
    MoveSlider("Param1", 0x1234);
    MoveSlider("Param5", 0x80);
    MoveSlider("Red", 0xFE);
    MoveSlider("Green", 0x11);
    MoveSlider("Green", 0);  // a later move before the tick replaces the earlier one
    ChooseFromList("Mode", 5);
    Click("Trigger3");
    EXPECT_EQ(ValueShown("Param1"), "1234");
    EXPECT_EQ(ValueShown("Mode"), "05");

    EXPECT_EQ(PlayTick(), Block({{"Param1", 0x1234}, {"Param5", 0x80}, {"Red", 0xFE}, {"Green", 0}, {"Mode", 5},
                                 {"Trigger3", 1}}));
    // Delivered once, as the host does: the machine keeps the values, the trigger lasted its tick.
    EXPECT_EQ(PlayTick(), Block({}));
    window->Panel().ShowValuesInForce();
    EXPECT_EQ(ValueShown("Param1"), "1234");
    EXPECT_EQ(ValueShown("Trigger3"), "0");
}

TEST_F(PlayerWindowTest, ASliderCannotGoOutsideItsRange) {
    MoveSlider("Param2", 0x12345);
    MoveSlider("Param6", 0x1FF);
    MoveSlider("Blue", -5);
    EXPECT_EQ(PlayTick(), Block({{"Param2", 0xFFFE}, {"Param6", 0xFE}, {"Blue", 0}}));
    EXPECT_EQ(ValueShown("Param2"), "FFFE");
}

TEST_F(PlayerWindowTest, KeysChooseTheModeFireTheTriggersAndMoveTheFocusedSlider) {
    struct KeyCase {
        unsigned key;
        std::map<std::string, int32_t> delivered;
    };
    const KeyCase cases[] = {
        {'0', {{"Mode", 0}}},     {'4', {{"Mode", 4}}},         {'6', {{"Mode", 6}}},
        {VK_NUMPAD2, {{"Mode", 2}}},
        {VK_SPACE, {{"Trigger1", 1}}}, {'Z', {{"Trigger1", 1}}}, {'X', {{"Trigger2", 1}}},
        {'C', {{"Trigger3", 1}}}, {'V', {{"Trigger4", 1}}},
    };
    SetFocus(Control("Param3"));
    for (const KeyCase& key : cases) {
        EXPECT_TRUE(PressKey(key.key)) << key.key;
        EXPECT_EQ(PlayTick(), Block(key.delivered)) << key.key;
    }
    // Keys that are not the panel's go to the focused control: an arrow moves the slider by a step.
    ASSERT_EQ(GetFocus(), Control("Param3"));
    EXPECT_TRUE(PressKey(VK_RIGHT));
    EXPECT_EQ(PlayTick(), Block({{"Param3", 0xFFFE / 254}}));
    // Tab moves on to the next control, the slider's value field; Enter presses a button, and elsewhere is no command.
    EXPECT_TRUE(PressKey(VK_TAB));
    EXPECT_EQ(GetFocus(), GetDlgItem(window->Window(), Row("Param3").valueId));
    SetFocus(Control("Param4"));
    EXPECT_TRUE(PressKey(VK_RETURN));
    EXPECT_EQ(player::FindDisplayWindow(), nullptr);
    SetFocus(Control("Trigger2"));
    EXPECT_TRUE(PressKey(VK_RETURN));
    EXPECT_EQ(PlayTick(), Block({{"Trigger2", 1}}));
    // D opens the display, where the keys that play work too; its own keys stay its own.
    EXPECT_TRUE(PressKey('D'));
    HWND display = player::FindDisplayWindow();
    ASSERT_NE(display, nullptr);
    auto pressIn = [&](HWND target, unsigned key) {
        MSG message{};
        message.hwnd = target;
        message.message = WM_KEYDOWN;
        message.wParam = key;
        return window->PreTranslate(message);
    };
    EXPECT_TRUE(pressIn(display, '4'));
    EXPECT_TRUE(pressIn(display, 'V'));
    EXPECT_FALSE(pressIn(display, 'D'));
    EXPECT_FALSE(pressIn(display, 'F'));
    EXPECT_FALSE(pressIn(display, VK_ESCAPE));
    EXPECT_EQ(PlayTick(), Block({{"Mode", 4}, {"Trigger4", 1}}));
    SendMessageA(display, WM_CLOSE, 0, 0);
}

TEST_F(PlayerWindowTest, TheControlsFollowTheSongAndAHandChangeHoldsUntilTheSongWritesIt) {
    // The song's values move the controls.
    PlayTick(SongRowWith("Param2", 0x0100));
    PlayTick(SongRowWith("Mode", 0x0A));  // above the scenes: blank, and none of the list's
    window->Panel().ShowValuesInForce();
    EXPECT_EQ(SendMessageA(Control("Param2"), TBM_GETPOS, 0, 0), 0x100);
    EXPECT_EQ(ValueShown("Param2"), "0100");
    EXPECT_EQ(SendMessageA(Control("Mode"), CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(ValueShown("Mode"), "0A");

    // A hand's change wins the tick it is delivered on, over the song's cell...
    MoveSlider("Red", 0x40);
    window->Panel().ShowValuesInForce();
    EXPECT_EQ(ValueShown("Red"), "40") << "shown while it waits for its tick";
    EXPECT_EQ(PlayTick(SongRowWith("Red", 0x22)), Block({{"Red", 0x40}}));
    // ...and holds through the song's empty cells...
    EXPECT_EQ(PlayTick(SongRowWith("Green", 0x01)), Block({{"Green", 0x01}}));
    window->Panel().ShowValuesInForce();
    EXPECT_EQ(SendMessageA(Control("Red"), TBM_GETPOS, 0, 0), 0x40);
    // ...until the song next writes the parameter.
    EXPECT_EQ(PlayTick(SongRowWith("Red", 0x10)), Block({{"Red", 0x10}}));
    window->Panel().ShowValuesInForce();
    EXPECT_EQ(SendMessageA(Control("Red"), TBM_GETPOS, 0, 0), 0x10);
    EXPECT_EQ(ValueShown("Red"), "10");
}

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The dialog that `thread` opened, once it is shown; null after 10 s. The
// window exists while its controls are made and WM_INITDIALOG fills them; a
// modal dialog is shown only after that, when its own loop first finds the
// queue empty. Typed into any sooner, a field is missing or is overwritten.
HWND WaitForShownDialog(DWORD thread) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20)) {
        HWND found = nullptr;
        EnumThreadWindows(thread, FindDialog, reinterpret_cast<LPARAM>(&found));
        if (found && IsWindowVisible(found)) return found;
    }
    return nullptr;
}

TEST_F(PlayerWindowTest, TheSwatchOpensTheColourDialogAndTheChosenColourReachesTheNextTick) {
    MoveSlider("Green", 0x20);
    PlayTick();
    // A hand in the dialog, from another thread: it is modal. Red 255 is the
    // no-value mark and goes to the machine as its largest value.
    std::string handFailure;
    std::thread hand([ui = GetCurrentThreadId(), &handFailure] {
        HWND dialog = WaitForShownDialog(ui);
        if (!dialog) {
            handFailure = "no colour dialog was shown";
            return;
        }
        const int kRedField = 706;  // the standard dialog's own
        // Sent, so the dialog has taken the value when it returns; OK is posted after it.
        if (!SetDlgItemTextA(dialog, kRedField, "255")) handFailure = "the Red field could not be typed into";
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageA(window->Panel().Swatch(), BM_CLICK, 0, 0);
    hand.join();
    ASSERT_EQ(handFailure, "");
    // All three channels of the colour chosen, as one change.
    EXPECT_EQ(PlayTick(), Block({{"Red", 0xFE}, {"Green", 0x20}, {"Blue", 0}}));
    EXPECT_EQ(ValueShown("Red"), "FE");
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(PlayerWindowTest, ARecordingPlaysBackTheSameValuesTickForTick) {
    ScratchFolder scratch;
    std::string path = scratch.path + "\\take.song";
    std::string error;
    ASSERT_TRUE(recording->Start(path, player::Recording::Existing::Keep, error)) << error;

    // A scripted session: a song's rows, hands on the controls between them, a tempo change.
    std::vector<std::vector<int32_t>> played;
    std::vector<std::vector<int32_t>> held = {Defaults()};
    auto play = [&](const player::SongRow& songRow, const player::Tempo& tempo = {120, 4}) {
        played.push_back(PlayTick(songRow, tempo));
        held.push_back(Held(held.back(), played.back()));
    };
    play(SongRowWith("Mode", 1));
    MoveSlider("Param1", 0x03E8);
    PressKey(VK_SPACE);
    play(SongRowWith("Param5", 0x80));
    play({});  // a tick that delivers nothing
    ChooseFromList("Mode", 3);
    MoveSlider("Blue", 0xFE);
    Click("Trigger4");
    play(SongRowWith("Mode", 2), {140, 6});
    MoveSlider("Red", 0x30);
    play(SongRowWith("Red", 0x31), {140, 6});
    held.erase(held.begin());
    // Each row is in the take's unfinished file as soon as it is played.
    std::string unfinished = player::UnfinishedTakePath(path);
    player::ReadResult<player::Song> sofar =
        player::ParseSong(ReadFile(unfinished), unfinished, host::ParametersOf(library.Description()));
    ASSERT_TRUE(sofar.Ok()) << sofar.errors.front().Text();
    EXPECT_EQ(sofar.value->rows.size(), played.size());

    // Stopped from the menu's Record item, which said Stop while it ran.
    HMENU menu = GetMenu(window->Window());
    UINT recordItem = GetMenuItemID(menu, GetMenuItemCount(menu) - 1);
    char text[32] = {};
    window->ShowRecordingStatus();
    GetMenuStringA(menu, recordItem, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Stop recording");
    SendMessageA(window->Window(), WM_COMMAND, recordItem, 0);
    GetMenuStringA(menu, recordItem, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Record");
    EXPECT_EQ(recording->Look().ticks, played.size());
    PlayTick(SongRowWith("Mode", 6));  // not recorded

    std::string file = ReadFile(path);
    EXPECT_EQ(file.rfind("# Recorded by glintwheel-host on ", 0), 0u) << file;
    EXPECT_NE(file.find("# from the window's tests\n"), std::string::npos) << file;
    player::ReadResult<player::Song> take = player::LoadSong(path, host::ParametersOf(library.Description()));
    ASSERT_TRUE(take.Ok()) << take.errors.front().Text();
    EXPECT_EQ(take.value->tempo.beatsPerMinute, 120);
    EXPECT_EQ(player::TempoAt(*take.value, 3), (player::Tempo{140, 6}));
    ASSERT_EQ(take.value->rows.size(), played.size());
    // The first row sets every value; each later one delivers just what was delivered.
    for (size_t tick = 1; tick < played.size(); ++tick) {
        player::WriteRow(*machine, take.value->rows[tick]);
        EXPECT_EQ(TickWithBlock(), played[tick]) << "tick " << tick;
    }
    EXPECT_EQ(Replay(path), held);
}

// Started while a song and a hand have set values, a take's first row holds
// every one of them but the triggers, so that it shows from its start what was seen.
TEST_F(PlayerWindowTest, ARecordingStartedLaterShowsFromItsFirstRowWhatWasSeen) {
    std::vector<int32_t> held = Held(Defaults(), PlayTick(SongRowWith("Mode", 1)));
    for (const char* colour : {"Red", "Green", "Blue"}) MoveSlider(colour, 0xFE);
    MoveSlider("Param1", 0x03E8);
    held = Held(held, PlayTick());
    PressKey(VK_SPACE);  // a trigger's tick before the take is not part of it
    held = Held(held, PlayTick(SongRowWith("Param5", 0x40)));
    ASSERT_EQ(held[IndexOf("Red")], 0xFE);

    ScratchFolder scratch;
    std::string path = scratch.path + "\\take.song";
    std::string error;
    ASSERT_TRUE(recording->Start(path, player::Recording::Existing::Keep, error)) << error;
    std::vector<std::vector<int32_t>> seen;
    MoveSlider("Green", 0x10);
    Click("Trigger2");
    seen.push_back(held = Held(held, PlayTick(SongRowWith("Param2", 7))));
    seen.push_back(held = Held(held, PlayTick()));
    seen.push_back(held = Held(held, PlayTick(SongRowWith("Mode", 3))));
    recording->Stop();
    EXPECT_EQ(Replay(path), seen);
}

TEST_F(PlayerWindowTest, ARecordingThatFailsOnTheWayKeepsEveryTickBefore) {
    ScratchFolder scratch;
    std::string path = scratch.path + "\\take.song";
    std::string error;
    ASSERT_TRUE(recording->Start(path, player::Recording::Existing::Keep, error)) << error;
    PlayTick(SongRowWith("Mode", 1));
    // A change to the no-value mark delivers nothing: an empty cell.
    exchange->Change(IndexOf("Red"), 0xFF);
    EXPECT_EQ(PlayTick(), Block({}));
    // A trigger value the machine takes but a song cannot hold stops the recording.
    exchange->Change(IndexOf("Trigger1"), 5);
    EXPECT_EQ(PlayTick(), Block({{"Trigger1", 5}}));
    PlayTick(SongRowWith("Mode", 2));

    player::Recording::Status status = recording->Look();
    EXPECT_FALSE(status.recording);
    EXPECT_EQ(status.ticks, 2u);
    EXPECT_NE(status.error.find("Trigger1 value 5 does not fit"), std::string::npos) << status.error;
    window->ShowRecordingStatus();
    EXPECT_EQ(window->Message().rfind("The recording stopped: ", 0), 0u) << window->Message();
    player::ReadResult<player::Song> take = player::LoadSong(path, host::ParametersOf(library.Description()));
    ASSERT_TRUE(take.Ok()) << take.errors.front().Text();
    ASSERT_EQ(take.value->rows.size(), 2u);
    // The first row holds every value in force: the defaults, and the Mode delivered.
    player::SongRow first(16);
    for (int i = 0; i < 16; ++i)
        if (library.Description().parameters[i]->type != 1) first[i] = i == IndexOf("Mode") ? 1 : 0;
    EXPECT_EQ(take.value->rows[0], first);
    EXPECT_EQ(take.value->rows[1], player::SongRow(16));
}

// A take grows under an unfinished name and replaces nothing until it ends,
// and only when it may; an unfinished take left behind is never written over.
TEST_F(PlayerWindowTest, ATakeReplacesAFileOnlyWhenAllowedAndOnlyOnceItHasEnded) {
    ScratchFolder scratch;
    std::string path = scratch.path + "\\take.song";
    std::string unfinished = path + ".partial";
    const std::string earlier = "tempo 120 4\n01\n";
    std::ofstream(path, std::ios::binary) << earlier;
    std::string error;
    EXPECT_FALSE(recording->Start(path, player::Recording::Existing::Keep, error));
    EXPECT_EQ(error, path + " exists and is kept: --overwrite replaces it");
    EXPECT_FALSE(recording->Look().recording);
    EXPECT_FALSE(std::filesystem::exists(unfinished));

    ASSERT_TRUE(recording->Start(path, player::Recording::Existing::Replace, error)) << error;
    PlayTick(SongRowWith("Mode", 2));
    PlayTick(SongRowWith("Mode", 3));
    // Mid-take (as a crash would leave it): the earlier file whole, the rows so far beside it.
    EXPECT_EQ(ReadFile(path), earlier);
    player::ReadResult<player::Song> sofar = player::LoadSong(unfinished, host::ParametersOf(library.Description()));
    ASSERT_TRUE(sofar.Ok()) << sofar.errors.front().Text();
    EXPECT_EQ(sofar.value->rows.size(), 2u);
    recording->Stop();
    EXPECT_FALSE(std::filesystem::exists(unfinished));
    player::ReadResult<player::Song> take = player::LoadSong(path, host::ParametersOf(library.Description()));
    ASSERT_TRUE(take.Ok()) << take.errors.front().Text();
    EXPECT_EQ(take.value->rows.size(), 2u);
    EXPECT_EQ(recording->Look().error, "");

    std::ofstream(unfinished, std::ios::binary) << earlier;
    EXPECT_FALSE(recording->Start(path, player::Recording::Existing::Replace, error));
    EXPECT_EQ(error, unfinished + " is left unfinished (by another run writing it, or by one that never ended) and "
                                  "is kept: move it away to write " + path);
    EXPECT_EQ(ReadFile(unfinished), earlier);
    EXPECT_FALSE(recording->Start(scratch.path, player::Recording::Existing::Replace, error));
    EXPECT_EQ(error, scratch.path + " is a folder: name a file to write");
}

// As with --record: the recording runs before the window opens.
TEST_F(PlayerWindowTest, AWindowOpenedDuringARecordingOffersToStopIt) {
    ScratchFolder scratch;
    std::string error;
    ASSERT_TRUE(recording->Start(scratch.path + "\\take.song", player::Recording::Existing::Keep, error)) << error;
    player::PlayerWindow second(*machine, library.Description(), *exchange, *recording);
    ASSERT_TRUE(second.Create(error)) << error;
    HMENU menu = GetMenu(second.Window());
    char text[32] = {};
    GetMenuStringA(menu, GetMenuItemCount(menu) - 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Stop recording");
    recording->Stop();
}

// Record's dialog, opened from the menu: the folder it starts in, then cancelled by a hand from another thread.
std::string RecordDialogFolder(HWND window) {
    std::string folder = "no dialog was shown";
    std::thread hand([ui = GetCurrentThreadId(), &folder] {
        HWND dialog = WaitForShownDialog(ui);
        if (!dialog) return;
        char text[MAX_PATH] = {};
        SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof text, reinterpret_cast<LPARAM>(text));
        folder = text;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    HMENU menu = GetMenu(window);
    SendMessageA(window, WM_COMMAND, GetMenuItemID(menu, GetMenuItemCount(menu) - 1), 0);
    hand.join();
    return folder;
}

TEST_F(PlayerWindowTest, RecordsDialogStartsInTheSongsFolderOrElseInTheUsersDocuments) {
    char documents[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)));
    std::string shown = RecordDialogFolder(window->Window());
    EXPECT_EQ(lstrcmpiA(shown.c_str(), documents), 0) << shown << " is not " << documents;
    ScratchFolder scratch;
    window->RecordBeside(scratch.path + "\\tune.song");
    shown = RecordDialogFolder(window->Window());
    EXPECT_EQ(lstrcmpiA(shown.c_str(), scratch.path.c_str()), 0) << shown << " is not " << scratch.path;
    EXPECT_FALSE(recording->Look().recording);
}

TEST_F(PlayerWindowTest, ARecordingThatCannotBeWrittenIsRefusedAtOnce) {
    std::string error;
    EXPECT_FALSE(recording->Start("no-such-folder\\take.song", player::Recording::Existing::Keep, error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
    EXPECT_FALSE(recording->Look().recording);
    PlayTick(SongRowWith("Mode", 1));  // ticks go on unrecorded
}

// Shift held down for the key, as the window's thread sees it.
bool PressWithShift(const std::function<bool(unsigned)>& press, unsigned key) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    bool handled = press(key);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    return handled;
}

// `shown` names the file `path` as the user finds it: under Wine by its Unix
// path, on Windows by the path itself.
void ExpectNamedAsFound(const std::string& shown, const std::string& path) {
    if (!GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")) {
        EXPECT_EQ(shown, path);
        return;
    }
    EXPECT_EQ(shown.rfind("/", 0), 0u) << shown;
    std::string windowsName = "Z:" + shown;
    std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
    EXPECT_EQ(ReadFile(windowsName), ReadFile(path)) << shown << " is not " << path;
}

// The snapshots are kept in a scratch folder of the prefix's own profile,
// in a folder of their own that the first store makes.
TEST_F(PlayerWindowTest, ASnapshotHoldsEveryValueInForceComesBackOnTheNextTickAndOutlivesThePlayer) {
    ScratchFolder scratch;
    std::string path = scratch.path + "\\Glintwheel\\snapshots.txt";
    window->KeepSnapshotsIn(path);
    auto press = [this](unsigned key) { return PressKey(key); };
    PlayTick(SongRowWith("Mode", 6));
    MoveSlider("Param5", 0x20);
    MoveSlider("Red", 0x40);
    PlayTick();
    EXPECT_TRUE(PressWithShift(press, VK_F3));
    const std::string kept = "Snapshot F3 holds every value in force (kept in ";
    const std::string said = window->Message();
    ASSERT_EQ(said.rfind(kept, 0), 0u) << said;
    ExpectNamedAsFound(said.substr(kept.size(), said.size() - kept.size() - 1), path);
    EXPECT_NE(ReadFile(path).find("\nF3 Mode=06 Param1=0000 Param2=0000 Param3=0000 Param4=0000 Param5=20 Param6=00 "
                                  "Param7=00 Param8=00 Red=40 Green=00 Blue=00\n"),
              std::string::npos)
        << ReadFile(path);
    const std::map<std::string, int32_t> stored = {
        {"Mode", 6},   {"Param1", 0},   {"Param2", 0}, {"Param3", 0}, {"Param4", 0},  {"Param5", 0x20},
        {"Param6", 0}, {"Param7", 0},   {"Param8", 0}, {"Red", 0x40}, {"Green", 0}, {"Blue", 0}};

    // Played on, then recalled while recording: the next tick gets every
    // value of the snapshot, as a hand's changes, and the take has them.
    PlayTick(SongRowWith("Param5", 0x90));
    ChooseFromList("Mode", 2);
    PlayTick();
    std::string error;
    ASSERT_TRUE(recording->Start(scratch.path + "\\take.song", player::Recording::Existing::Keep, error)) << error;
    EXPECT_TRUE(PressKey(VK_F3));
    EXPECT_EQ(ValueShown("Param5"), "20");
    EXPECT_EQ(PlayTick(), Block(stored));
    recording->Stop();
    auto take = player::LoadSong(scratch.path + "\\take.song", host::ParametersOf(library.Description()));
    ASSERT_TRUE(take.Ok()) << take.ErrorText();
    ASSERT_EQ(take.value->rows.size(), 1u);
    player::WriteRow(*machine, take.value->rows[0]);
    EXPECT_EQ(TickWithBlock(), Block(stored));
    // An empty one delivers nothing and says how to store one.
    EXPECT_TRUE(PressKey(VK_F5));
    EXPECT_EQ(PlayTick(), Block({}));
    EXPECT_EQ(window->Message(), "No snapshot F5 yet: Shift+F5 stores every value in force");

    // A player started again finds it.
    MakeWindow();
    window->KeepSnapshotsIn(path);
    ASSERT_TRUE(window->Create(error)) << error;
    EXPECT_TRUE(PressKey(VK_F3));
    EXPECT_EQ(PlayTick(), Block(stored));
}

TEST_F(PlayerWindowTest, ASnapshotsFileWithLinesThatAreNotSnapshotsKeepsTheOthers) {
    ScratchFolder scratch;
    std::string path = scratch.path + "\\snapshots.txt";
    std::ofstream(path) << "# kept by hand\nF1 Mode=01 Param1=zz\nF2 Mode=02 Red=10\nF9 Mode=01\nF4 Trigger1=1\n"
                           "F5 Mode=FF\nnonsense\n";
    window->KeepSnapshotsIn(path);
    const std::string said = window->Message();
    const std::string skipped = ": lines 2, 4, 5, 6, 7 are not snapshots; skipped";
    ASSERT_GT(said.size(), skipped.size());
    EXPECT_EQ(said.substr(said.size() - skipped.size()), skipped);
    ExpectNamedAsFound(said.substr(0, said.size() - skipped.size()), path);
    EXPECT_TRUE(PressKey(VK_F2));
    EXPECT_EQ(PlayTick(), Block({{"Mode", 2}, {"Red", 0x10}}));
    EXPECT_TRUE(PressKey(VK_F1));
    EXPECT_EQ(PlayTick(), Block({}));
}

TEST(Snapshots, AreKeptInTheUsersRoamingSettingsFolder) {
    char roaming[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, roaming)));
    std::string error;
    EXPECT_EQ(player::DefaultSnapshotsPath(error), std::string(roaming) + "\\Glintwheel\\snapshots.txt") << error;
}

}  // namespace
