// The player's main window: its menu is the machine's command list, and the
// Video submenu is read from the machine each time it opens.
#include <gtest/gtest.h>

#include "player/PlayerWindow.h"

namespace {

TEST(PlayerWindowTest, TheVideoSubmenuShowsTheItemsInForceAsChecked) {
    host::MachineLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    host::HostCallbacks callbacks;
    host::HostedMachine machine(library, callbacks);
    machine.Init();
    player::PlayerWindow player(machine, library.Description());
    ASSERT_TRUE(player.Create(error)) << error;

    HMENU menu = GetMenu(player.Window());
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    char text[32] = {};
    GetMenuStringA(menu, 1, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Display");
    GetMenuStringA(menu, 2, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "About");

    HMENU video = GetSubMenu(menu, 0);
    auto checked = [&](UINT item) { return (GetMenuState(video, item, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    SendMessageA(player.Window(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(video), 0);
    ASSERT_EQ(GetMenuItemCount(video), 10);
    EXPECT_TRUE(GetMenuState(video, 2, MF_BYPOSITION) & MF_SEPARATOR);
    GetMenuStringA(video, 264, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "1024x768");
    EXPECT_TRUE(checked(257)) << "Windowed";
    EXPECT_TRUE(checked(262)) << "640x480";
    EXPECT_FALSE(checked(264));

    // Choosing an item sends the host's number; the next opening shows it.
    SendMessageA(player.Window(), WM_COMMAND, 264, 0);
    SendMessageA(player.Window(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(video), 0);
    EXPECT_EQ(GetMenuItemCount(video), 10);
    EXPECT_TRUE(checked(264));
    EXPECT_FALSE(checked(262));
}

}  // namespace
