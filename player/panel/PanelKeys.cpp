#include "player/panel/PanelKeys.h"

#include <cstdio>

namespace player {
namespace {

constexpr unsigned kSpaceKey = 0x20;  // VK_SPACE; letters and digits are their upper-case characters
constexpr unsigned kNumberPad0 = 0x60, kNumberPad6 = 0x66;  // VK_NUMPAD0 to VK_NUMPAD6
constexpr unsigned kF1 = 0x70, kF8 = 0x77;                   // VK_F1 to VK_F8

// The four triggers on the bottom row of letters, left to right; Space the
// first, as it is the key a hand finds without looking.
const KeyBinding kBindings[] = {
    {'0', '6', KeyAction::ChooseMode, 0, "0 to 6", "Mode: the scene of that number"},
    {kNumberPad0, kNumberPad6, KeyAction::ChooseMode, 0, nullptr, nullptr},
    {kSpaceKey, kSpaceKey, KeyAction::FireTrigger, 1, "Space, Z", "fire Trigger1"},
    {'Z', 'Z', KeyAction::FireTrigger, 1, nullptr, nullptr},
    {'X', 'X', KeyAction::FireTrigger, 2, "X", "fire Trigger2"},
    {'C', 'C', KeyAction::FireTrigger, 3, "C", "fire Trigger3"},
    {'V', 'V', KeyAction::FireTrigger, 4, "V", "fire Trigger4"},
    {'D', 'D', KeyAction::OpenDisplay, 0, "D", "open the display window (the Display command)"},
    {kF1, kF8, KeyAction::Snapshot, 0, "F1 to F8", "recall a snapshot of every value (Shift+F1 to Shift+F8 store one)"},
};

}  // namespace

const KeyBinding* FindKeyBinding(unsigned virtualKey) {
    for (const KeyBinding& binding : kBindings)
        if (virtualKey >= binding.firstKey && virtualKey <= binding.lastKey) return &binding;
    return nullptr;
}

std::vector<KeyLine> PanelKeyLines() {
    std::vector<KeyLine> lines;
    for (const KeyBinding& binding : kBindings)
        if (binding.keys) lines.push_back({binding.keys, binding.what});
    lines.push_back({"Tab", "the next control (Shift+Tab: the one before); arrow keys move a slider"});
    return lines;
}

std::string PanelKeysText(const char* indent) {
    std::string text;
    char line[160];
    for (const KeyLine& key : PanelKeyLines()) {
        std::snprintf(line, sizeof line, "%s%-12s%s\n", indent, key.keys, key.what);
        text += line;
    }
    return text;
}

}  // namespace player
