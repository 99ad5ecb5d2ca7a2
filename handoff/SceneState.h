// The latched parameter record of one machine, the values a scene draws from.
// Same field order and widths as the host's block of parameter values.
#pragma once

#include <cstdint>

struct SceneState {
    uint8_t mode;
    uint16_t param1, param2, param3, param4;
    uint8_t param5, param6, param7, param8;
    uint8_t trigger1, trigger2, trigger3, trigger4;  // this tick's value, or 0
    uint8_t red, green, blue;
};
