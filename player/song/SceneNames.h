// What the machine draws for each Mode value, as the player names it.
#pragma once

#include <cstdint>

namespace player {

constexpr int32_t kSceneCount = 7;  // modes 0 to 6; every other mode draws the blank scene

inline const char* SceneName(int32_t mode) {
    static const char* const names[kSceneCount] = {"blank",         "point swarm", "spinning shapes", "particle burst",
                                                   "textured cube", "star field",  "waving flag"};
    return mode >= 0 && mode < kSceneCount ? names[mode] : names[0];
}

}  // namespace player
