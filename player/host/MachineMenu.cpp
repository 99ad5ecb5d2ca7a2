/*
 * Turns a machine's command list and submenu texts into numbered entries and items, and finds them
 * by label. Numbers come from positions, so blank lines and separators keep their place in the
 * count. AskSubMenu runs the whole path: it finds the entry, makes a temporary machine,
 * initialises it and reads the texts it writes.
 */
#include "player/host/MachineMenu.h"

#include <cctype>
#include <sstream>

namespace host {
namespace {

constexpr unsigned char kBullet = 0x95;

// The command line's short form of a label: in lower case.
bool Names(const std::string& name, const std::string& label) {
    // Only `label` is lowered, so `name` has to be in lower case already: "display" matches
    // "Display", "DISPLAY" does not.
    if (name.size() != label.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] != std::tolower(static_cast<unsigned char>(label[i]))) return false;
    return true;
}

}  // namespace

std::vector<MenuEntry> MenuEntries(const MachineDescription& description) {
    std::vector<MenuEntry> entries;
    std::istringstream lines(description.commands ? description.commands : "");
    std::string line;
    int32_t subMenus = 0;
    for (int32_t number = 0; std::getline(lines, line); ++number) {
        bool subMenu = !line.empty() && line[0] == '/';
        // "Play", "/Video", "About", "/Display" get commands 0 to 3 and submenus -1, 0, -1, 1.
        entries.push_back({subMenu ? line.substr(1) : line, number, subMenu ? subMenus++ : -1});
    }
    return entries;
}

// The result points into `entries` and is valid while that vector is unchanged.
const MenuEntry* FindEntry(const std::vector<MenuEntry>& entries, const std::string& label) {
    for (const MenuEntry& entry : entries)
        if (entry.label == label || Names(label, entry.label)) return &entry;
    return nullptr;
}

std::vector<SubMenuItem> ReadSubMenu(const std::vector<std::string>& texts) {
    std::vector<SubMenuItem> items;
    for (size_t k = 0; k < texts.size(); ++k) {
        std::string text = texts[k].c_str();  // up to the terminating zero
        int32_t command = kFirstSubMenuCommand + static_cast<int32_t>(k);
        if (text.empty() || text[0] == '-') {
            // A separator uses up a number: in "A", "--------", "B" the last item is command 258.
            items.push_back({"", true, false, command});
            continue;
        }
        size_t label = text.find_first_not_of(" \x95");
        items.push_back({label == std::string::npos ? "" : text.substr(label), false,
                         static_cast<unsigned char>(text[0]) == kBullet, command});
    }
    return items;
}

const SubMenuItem* FindItem(const std::vector<SubMenuItem>& items, const std::string& choice) {
    for (const SubMenuItem& item : items) {
        if (item.separator) continue;
        if (Names(choice, item.label) || choice == ShortChoice(item.label)) return &item;
    }
    return nullptr;
}

std::string ShortChoice(const std::string& label) {
    // Without a hyphen find gives npos, and substr then takes the whole label.
    std::string choice = label.substr(0, label.find('-'));
    for (char& c : choice) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return choice;
}

std::vector<SubMenuItem> AskSubMenu(const MachineLibrary& library, const std::string& label) {
    std::vector<MenuEntry> entries = MenuEntries(library.Description());
    const MenuEntry* entry = FindEntry(entries, label);
    if (!entry || entry->subMenu < 0) return {};
    // Declared before the machine so that it is destroyed after it: deleting the machine may still
    // reach the callbacks through its HostImplementation.
    HostCallbacks callbacks;
    HostedMachine asked(library, callbacks);
    if (!asked.Created()) return {};
    asked.Init();
    return ReadSubMenu(asked.SubMenu(entry->subMenu));
}

}  // namespace host
