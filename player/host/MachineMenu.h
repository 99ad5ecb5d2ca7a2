// The machine's menu as the host reads it: the command list of its
// description, whose entry k is command k and whose "/Name" entries are
// submenus (numbered in their order), and the item texts a submenu's
// GetSubMenu writes, whose item k arrives as command 256 + k. The player
// finds commands and items by their labels here, and holds none of the
// machine's numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/host/MachineHost.h"

namespace host {

constexpr int32_t kFirstSubMenuCommand = 256;

struct MenuEntry {
    std::string label;  // without the submenu's "/"
    int32_t command;    // the entry's number; a submenu's entry does nothing when issued
    int32_t subMenu;    // the submenu's number, or -1 for a command
};

// The entries of the description's command list, in order.
std::vector<MenuEntry> MenuEntries(const MachineDescription& description);

// The entry labelled `label`, or `label` in lower case ("display" for
// "Display"), of `entries`; null if none.
const MenuEntry* FindEntry(const std::vector<MenuEntry>& entries, const std::string& label);

// One submenu item as the machine writes it: "--------" is a separator; a
// leading bullet (byte 0x95) marks an item in force; blanks come before the label.
struct SubMenuItem {
    std::string label;  // empty for a separator
    bool separator;
    bool marked;
    int32_t command;  // kFirstSubMenuCommand + its position
};

// `texts` as HostedMachine::SubMenu gives them, each up to its terminating zero.
std::vector<SubMenuItem> ReadSubMenu(const std::vector<std::string>& texts);

// The item a short `choice` names: its label in lower case ("fullscreen" for
// "Fullscreen"), or the label's part before a hyphen ("16" for "16-bit");
// null if none does.
const SubMenuItem* FindItem(const std::vector<SubMenuItem>& items, const std::string& choice);

// The short choice of a label as a message offers it: in lower case, up to
// a hyphen ("16" for "16-bit", "display" for "Display").
std::string ShortChoice(const std::string& label);

// The items of the submenu labelled `label` ("Video"), as a machine made for
// the asking writes them: made, initialised, asked and deleted on the calling
// thread, the UI thread. Empty if the command list has no such submenu.
std::vector<SubMenuItem> AskSubMenu(const MachineLibrary& library, const std::string& label);

}  // namespace host
