// The machine's menu: its commands and the items of the "/Video" submenu.
#include "machine/Commands.h"

#include <cstring>

#include "display/Display.h"
#include "display/DisplaySettings.h"
#include "handoff/FrameLock.h"
#include "machine/AboutBox.h"
#include "machine/Machine.h"

namespace {

// One item of "/Video": its text unmarked, what choosing it sets (nothing for
// a separator) and when it is marked (never for a separator). A marked item
// shows the bullet 0x95 in place of its first blank.
struct VideoItem {
    const char* text;
    void (*choose)(DisplaySettings&);
    bool (*marked)(const DisplaySettings&);
};

constexpr VideoItem kSeparator = {"--------", nullptr, nullptr};

// Item k arrives as command kFirstVideoItem + k. Only the width decides which
// resolution is marked.
constexpr VideoItem kVideoItems[] = {
    {"  Fullscreen", [](DisplaySettings& s) { s.fullscreen = true; },
     [](const DisplaySettings& s) { return s.fullscreen; }},
    {"  Windowed", [](DisplaySettings& s) { s.fullscreen = false; },
     [](const DisplaySettings& s) { return !s.fullscreen; }},
    kSeparator,
    {"  16-bit", [](DisplaySettings& s) { s.colorBits = 16; },
     [](const DisplaySettings& s) { return s.colorBits == 16; }},
    {"  32-bit", [](DisplaySettings& s) { s.colorBits = 32; },
     [](const DisplaySettings& s) { return s.colorBits != 16; }},
    kSeparator,
    {"   640x480", [](DisplaySettings& s) { s.width = 640; s.height = 480; },
     [](const DisplaySettings& s) { return s.width == 640; }},
    {"   800x600", [](DisplaySettings& s) { s.width = 800; s.height = 600; },
     [](const DisplaySettings& s) { return s.width == 800; }},
    {"   1024x768", [](DisplaySettings& s) { s.width = 1024; s.height = 768; },
     [](const DisplaySettings& s) { return s.width == 1024; }},
    {"   1280x1024", [](DisplaySettings& s) { s.width = 1280; s.height = 1024; },
     [](const DisplaySettings& s) { return s.width == 1280; }},
};
constexpr int32_t kVideoItemCount = sizeof kVideoItems / sizeof kVideoItems[0];

void WriteItem(DataOutput* output, const char* unmarked, bool marked) {
    char text[32];
    std::strcpy(text, unmarked);
    if (marked) text[0] = '\x95';
    output->Write(text, static_cast<int>(std::strlen(text)) + 1);
}

}  // namespace

void Machine::Command(int32_t command) {
    if (command == kDisplayCommand) {
        DrawMachine(this, sceneState);
        ShowDisplay();
    } else if (command == kAboutCommand) {
        DrawMachine(this, sceneState);
        ShowAboutBox();
    } else if (command >= kFirstVideoItem && command < kFirstVideoItem + kVideoItemCount) {
        const VideoItem& item = kVideoItems[command - kFirstVideoItem];
        if (item.choose) item.choose(displaySettings);
    }
    // The separators, "/Video" itself and unknown numbers do nothing.
}

void MachineEx::GetSubMenu(int32_t submenu, DataOutput* output) {
    if (submenu != kVideoSubMenu) return;
    for (const VideoItem& item : kVideoItems)
        WriteItem(output, item.text, item.marked && item.marked(displaySettings));
}
