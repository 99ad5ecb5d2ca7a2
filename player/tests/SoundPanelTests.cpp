// The player's window while a sound plays: a meter each for the level and
// the three bands, onset and beat lamps lit a moment after each, the
// picture's offset against the sound, and the rows that follow the sound
// marked with their rules.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "player/PlayerWindow.h"
#include "testsupport/WindowTestSupport.h"

namespace {

// The colour expected at the centre of an unlit lamp. A lit lamp is only checked to differ from
// it.
constexpr COLORREF kDarkLamp = RGB(90, 90, 90);

class SoundPanelTest : public testing::Test {
protected:
    void Open(std::vector<player::ReactingRow> reacting) {
        std::string error;
        ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
        machine.emplace(library, callbacks);
        machine->Init();
        exchange.emplace(library.Description());
        exchange->SetAvOffsetMs(40);  // as --av-offset 40 gives it
        recording.emplace(host::ParametersOf(library.Description()), "the sound panel's tests", *exchange);
        window.emplace(*machine, library.Description(), *exchange, *recording);
        window->Panel().ListenTo(*exchange, std::move(reacting));
        ASSERT_TRUE(window->Create(error)) << error;
    }
    void TearDown() override {
        window.reset();
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }

    // The window's children of a class, in the order they were made (the panel's Tab order).
    std::vector<HWND> Children(const char* className, DWORD style = 0) {
        std::vector<HWND> found;
        for (HWND child = GetWindow(window->Window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[64] = {};
            GetClassNameA(child, name, sizeof name);
            // Window class names ignore case, so the comparison does too. Every bit of style must
            // be set, and the default 0 accepts any child.
            if (lstrcmpiA(name, className) == 0 && (GetWindowLongA(child, GWL_STYLE) & style) == style)
                found.push_back(child);
        }
        return found;
    }
    std::vector<HWND> Lamps() {
        std::vector<HWND> lamps;
        // The type of a static control is a number in the low bits, not a set of flags, so it is
        // masked and compared whole. A plain bit test for SS_OWNERDRAW (0xD) would also accept
        // type 0xF.
        for (HWND label : Children(WC_STATICA))
            if ((GetWindowLongA(label, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW) lamps.push_back(label);
        return lamps;
    }
    COLORREF LampCentre(HWND lamp) {
        // Paints the lamp before returning, so the pixel read next shows its present state and not
        // an earlier painting.
        RedrawWindow(lamp, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return CentrePixel(lamp);
    }
    std::string Text(HWND control) {
        char text[256] = {};
        GetWindowTextA(control, text, sizeof text);
        return text;
    }

    host::MachineLibrary library;
    host::HostCallbacks callbacks;
    std::optional<host::HostedMachine> machine;
    std::optional<player::TickExchange> exchange;
    std::optional<player::Recording> recording;
    std::optional<player::PlayerWindow> window;
};

// A tick of the reaction that read `features`, as the ticks leave it for the meters.
void Publish(player::TickExchange& exchange, const player::sound::SoundFeatures& features) {
    player::TickDone done;
    done.features = &features;
    exchange.Played(player::Tick(), done);
}

TEST_F(SoundPanelTest, TheMetersShowTheLatestTicksFeaturesAndTheLampsLightAfterEachEvent) {
    Open({});
    std::vector<HWND> bars = Children(PROGRESS_CLASSA);
    ASSERT_EQ(bars.size(), 4u);  // level, bass, mid, treble
    std::vector<HWND> lamps = Lamps();
    ASSERT_EQ(lamps.size(), 2u);  // onset, beat
    for (HWND lamp : lamps) EXPECT_EQ(LampCentre(lamp), kDarkLamp);

    player::sound::SoundFeatures hit;
    hit.level = 0.25f, hit.bass = 1, hit.mid = 0, hit.treble = 0.5f, hit.onset = true;
    Publish(*exchange, hit);
    window->Panel().ShowValuesInForce();
    std::vector<int> shown;
    for (HWND bar : bars) shown.push_back(static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0)));
    EXPECT_EQ(shown, (std::vector<int>{250, 1000, 0, 500}));
    EXPECT_NE(LampCentre(lamps[0]), kDarkLamp);
    EXPECT_EQ(LampCentre(lamps[1]), kDarkLamp);

    // Quiet ticks: the onset lamp goes out a few updates later, the beat's lights on its beat.
    player::sound::SoundFeatures quiet;
    for (int update = 0; update < 3; ++update) {
        Publish(*exchange, quiet);
        window->Panel().ShowValuesInForce();
    }
    EXPECT_EQ(LampCentre(lamps[0]), kDarkLamp);
    quiet.beat = true;
    Publish(*exchange, quiet);
    window->Panel().ShowValuesInForce();
    EXPECT_NE(LampCentre(lamps[1]), kDarkLamp);
    EXPECT_EQ(SendMessageA(bars[1], PBM_GETPOS, 0, 0), 0);
}

TEST_F(SoundPanelTest, TheOffsetFieldShowsThePicturesOffsetAndMovesItByTypingOrStepping) {
    Open({});
    std::vector<HWND> arrows = Children(UPDOWN_CLASSA);
    ASSERT_EQ(arrows.size(), 1u);
    auto field = reinterpret_cast<HWND>(SendMessageA(arrows[0], UDM_GETBUDDY, 0, 0));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Text(field), "40");
    // A key going down in the field, through the player's message loop's first step.
    auto press = [&](unsigned key) {
        MSG message = KeyDown(field, key);
        return window->PreTranslate(message);
    };
    auto type = [&](const std::string& keys) {
        SetFocus(field);
        SendMessageA(field, EM_SETSEL, 0, -1);
        for (char key : keys) SendMessageA(field, WM_CHAR, static_cast<WPARAM>(key), 1);
    };
    type("-120");
    EXPECT_EQ(exchange->AvOffsetMs(), 40) << "taken before Enter";
    EXPECT_TRUE(press(VK_RETURN));
    EXPECT_EQ(exchange->AvOffsetMs(), -120);
    // The arrow keys step it by 5 ms at once.
    EXPECT_TRUE(press(VK_UP));
    EXPECT_EQ(exchange->AvOffsetMs(), -115);
    EXPECT_EQ(Text(field), "-115");
    // Beyond a second, or not a number: refused, said, and the offset in force shown again.
    for (const char* typed : {"1500", "-", "12a"}) {
        type(typed);
        EXPECT_TRUE(press(VK_RETURN));
        EXPECT_EQ(exchange->AvOffsetMs(), -115) << typed;
        EXPECT_EQ(Text(field), "-115") << typed;
        EXPECT_EQ(window->Message(),
                  std::string("The picture's offset against the sound is a whole number of milliseconds from -1000 "
                              "to 1000; \"") + typed + "\" is not one of them");
    }
    // Esc drops what was typed; leaving the field takes it.
    type("300");
    EXPECT_TRUE(press(VK_ESCAPE));
    EXPECT_EQ(Text(field), "-115");
    type("300");
    SetFocus(window->Window());
    EXPECT_EQ(exchange->AvOffsetMs(), 300);
}

TEST_F(SoundPanelTest, TheRowsThatFollowTheSoundShowTheirRulesAndStandOut) {
    // Each pair is a row's index in the panel and the text of its rule. The assertions below make
    // sure that 13 and 9 are the rows the rules name.
    Open({{13, "Red=level:00-FE"}, {9, "Trigger1=onset"}});
    const std::vector<player::PanelRow>& rows = window->Panel().Rows();
    ASSERT_EQ(rows[13].name, "Red");
    ASSERT_EQ(rows[9].name, "Trigger1");
    std::vector<HWND> labels = Children(WC_STATICA);
    // Finds the first label that begins with the given text, so the description after a rule need
    // not be spelled out in full.
    auto labelSaying = [&](const std::string& start) -> HWND {
        for (HWND label : labels)
            if (Text(label).rfind(start, 0) == 0) return label;
        return nullptr;
    };
    HWND red = labelSaying("[Red=level:00-FE]  Background Redness");
    EXPECT_NE(red, nullptr);
    EXPECT_NE(labelSaying("[Trigger1=onset]  "), nullptr);
    // A row without a rule gets no bracketed text.
    EXPECT_EQ(labelSaying("[Green"), nullptr);
    // The reacting rows' names are bold; the others' as every label's.
    auto weight = [&](const std::string& name) {
        LOGFONTA face{};
        for (HWND label : labels)
            if (Text(label) == name)
                GetObjectA(reinterpret_cast<HFONT>(SendMessageA(label, WM_GETFONT, 0, 0)), sizeof face, &face);
        return face.lfWeight;
    };
    EXPECT_EQ(weight("Red"), FW_BOLD);
    EXPECT_EQ(weight("Trigger1"), FW_BOLD);
    EXPECT_LT(weight("Green"), FW_BOLD);
}

}  // namespace
