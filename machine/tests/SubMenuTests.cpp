// The video items and the "/Video" submenu text, through the built library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/host/MachineHost.h"

namespace {

// An item as the host receives it: the text and its terminating zero.
std::string Item(const char* text) { return std::string(text, std::strlen(text) + 1); }

TEST(SubMenuTest, VideoItemsMoveTheBulletAtOnce) {
    host::MachineLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    host::HostCallbacks callbacks;
    host::HostedMachine machine(library, callbacks);
    machine.Init();

    struct Case {
        std::vector<int32_t> commands;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {{},  // the settings at load: windowed, 16 bits, 640x480
         {Item("  Fullscreen"), Item("\x95 Windowed"), Item("--------"), Item("\x95 16-bit"), Item("  32-bit"),
          Item("--------"), Item("\x95  640x480"), Item("   800x600"), Item("   1024x768"), Item("   1280x1024")}},
        {{256, 260, 265},
         {Item("\x95 Fullscreen"), Item("  Windowed"), Item("--------"), Item("  16-bit"), Item("\x95 32-bit"),
          Item("--------"), Item("   640x480"), Item("   800x600"), Item("   1024x768"), Item("\x95  1280x1024")}},
        {{0, 258, 261, 3, 266, -1},  // "/Video" itself, the separators and unknown numbers change nothing
         {Item("\x95 Fullscreen"), Item("  Windowed"), Item("--------"), Item("  16-bit"), Item("\x95 32-bit"),
          Item("--------"), Item("   640x480"), Item("   800x600"), Item("   1024x768"), Item("\x95  1280x1024")}},
        {{257, 259, 263},
         {Item("  Fullscreen"), Item("\x95 Windowed"), Item("--------"), Item("\x95 16-bit"), Item("  32-bit"),
          Item("--------"), Item("   640x480"), Item("\x95  800x600"), Item("   1024x768"), Item("   1280x1024")}},
    };
    for (const Case& c : cases) {
        for (int32_t command : c.commands) machine.Command(command);
        EXPECT_EQ(machine.SubMenu(0), c.items);
    }
    EXPECT_TRUE(machine.SubMenu(1).empty());
}

}  // namespace
