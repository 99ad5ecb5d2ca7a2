// The latched parameter record of one machine: written by Tick on the host's
// player thread, read by the display's frames on the UI thread, both while
// holding FrameLock. Same field order and widths as GlobalValues.
#pragma once

#include <cstdint>

struct SceneState {
    uint8_t mode;
    uint16_t param1, param2, param3, param4;
    uint8_t param5, param6, param7, param8;
    uint8_t trigger1, trigger2, trigger3, trigger4;  // this tick's value, or 0
    uint8_t red, green, blue;
};

struct GlobalValues;

// Copies what one tick delivered into the state; returns true when the mode
// changed. The caller holds FrameLock.
bool LatchTick(const GlobalValues& values, SceneState& state);
