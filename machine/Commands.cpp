// The machine's menu: its commands and the text of the "/Video" submenu.
#include <cstring>

#include "display/Display.h"
#include "display/DisplaySettings.h"
#include "handoff/FrameLock.h"
#include "machine/AboutBox.h"
#include "machine/Machine.h"

namespace {

constexpr int32_t kDisplayCommand = 1;
constexpr int32_t kAboutCommand = 2;
constexpr int32_t kFirstVideoItem = 256;  // item k of "/Video" arrives as 256 + k

// Writes one item; a marked item shows the bullet 0x95 in place of its first blank.
void WriteItem(DataOutput* output, const char* unmarked, bool marked) {
    char text[32];
    std::strcpy(text, unmarked);
    if (marked) text[0] = '\x95';
    output->Write(text, static_cast<int>(std::strlen(text)) + 1);
}

}  // namespace

void Machine::Command(int32_t command) {
    switch (command) {
        case kDisplayCommand:
            DrawMachine(this, sceneState);
            ShowDisplay();
            break;
        case kAboutCommand:
            DrawMachine(this, sceneState);
            ShowAboutBox();
            break;
        case kFirstVideoItem + 0: displaySettings.fullscreen = true; break;
        case kFirstVideoItem + 1: displaySettings.fullscreen = false; break;
        case kFirstVideoItem + 3: displaySettings.colorBits = 16; break;
        case kFirstVideoItem + 4: displaySettings.colorBits = 32; break;
        case kFirstVideoItem + 6: displaySettings.width = 640; displaySettings.height = 480; break;
        case kFirstVideoItem + 7: displaySettings.width = 800; displaySettings.height = 600; break;
        case kFirstVideoItem + 8: displaySettings.width = 1024; displaySettings.height = 768; break;
        case kFirstVideoItem + 9: displaySettings.width = 1280; displaySettings.height = 1024; break;
        default: break;  // the separators, "/Video" itself and unknown numbers
    }
}

void MachineEx::GetSubMenu(int32_t submenu, DataOutput* output) {
    if (submenu != 0) return;
    const DisplaySettings& video = displaySettings;
    WriteItem(output, "  Fullscreen", video.fullscreen);
    WriteItem(output, "  Windowed", !video.fullscreen);
    WriteItem(output, "--------", false);
    WriteItem(output, "  16-bit", video.colorBits == 16);
    WriteItem(output, "  32-bit", video.colorBits != 16);
    WriteItem(output, "--------", false);
    // Only the width decides which resolution is marked.
    WriteItem(output, "   640x480", video.width == 640);
    WriteItem(output, "   800x600", video.width == 800);
    WriteItem(output, "   1024x768", video.width == 1024);
    WriteItem(output, "   1280x1024", video.width == 1280);
}
