// The panel's keys: one table, read by the window when a key goes down and
// printed in the window and by --help.
#pragma once

#include <string>
#include <vector>

namespace player {

enum class KeyAction {
    ChooseMode,   // the key's digit is the Mode
    FireTrigger,  // `number` is the trigger, 1 to 4
    OpenDisplay,  // the machine's Display command
    Snapshot,     // the key's place from firstKey is the snapshot: recalled, or with Shift stored
};

struct KeyBinding {
    unsigned firstKey;  // Windows virtual-key codes, firstKey to lastKey
    unsigned lastKey;
    KeyAction action;
    int number;
    const char* keys;  // how the text names the keys; null: listed with the binding before
    const char* what;
};

// The binding of a virtual key, or null.
const KeyBinding* FindKeyBinding(unsigned virtualKey);

// What the keys do, one line per binding, then the keys that move between
// the controls: the keys and what they do.
struct KeyLine {
    const char* keys;
    const char* what;
};
std::vector<KeyLine> PanelKeyLines();

// The same as text, one line each, starting with `indent`.
std::string PanelKeysText(const char* indent);

}  // namespace player
