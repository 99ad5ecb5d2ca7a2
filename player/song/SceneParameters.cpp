#include "player/song/SceneParameters.h"

#include <cstdio>

#include "player/song/SceneNames.h"

namespace player {
namespace {

constexpr int32_t kWordTop = 0xFFFE, kByteTop = 0xFE;

// The scenes' own reading of the values (the scenes' units): the swarm and
// the burst handle at most 1000 points; the star field's spin and drift are
// off below 8000 and on from it, its orbit takes a step up at each tenth of
// the word's range up to the ninth, at E666.
const std::vector<SceneParameter> kScenes[kSceneCount] = {
    {},  // blank
    {
        {"Param1", "points", 0, 1000},
        {"Param5", "point size", 0, kByteTop},
        {"Param6", "red tint", 0, kByteTop},
        {"Param7", "green tint", 0, kByteTop},
        {"Param8", "blue tint", 0, kByteTop},
        {"Trigger1", "scatters the points anew", 0, 1},
    },
    {},  // spinning shapes
    {
        {"Param1", "particles", 0, 1000},
        {"Param2", "one speed bound", 0, kWordTop},
        {"Param3", "the other speed bound", 0, kWordTop},
        {"Param4", "how often they are born again", 0, kWordTop},
        {"Param5", "red fades", 0, kByteTop},
        {"Param6", "green fades", 0, kByteTop},
        {"Param7", "blue fades", 0, kByteTop},
        {"Param8", "particle size", 0, kByteTop},
    },
    {},  // textured cube
    {
        {"Param1", "plane tilt, 4000 faces you", 0, kWordTop},
        {"Param2", "spin, on from 8000", 0, 0x8000},
        {"Param3", "drift inwards, on from 8000", 0, 0x8000},
        {"Param4", "orbit, faster at each 199A", 0, 0xE666},
    },
    {
        {"Param5", "turn about X", 0, kByteTop},
        {"Param6", "turn about Y", 0, kByteTop},
        {"Param7", "turn about Z", 0, kByteTop},
    },
};

}  // namespace

const std::vector<SceneParameter>& SceneParametersOf(int32_t mode) {
    return kScenes[mode >= 0 && mode < kSceneCount ? mode : 0];
}

const SceneParameter* FindSceneParameter(int32_t mode, const std::string& parameter) {
    for (const SceneParameter& used : SceneParametersOf(mode))
        if (parameter == used.parameter) return &used;
    return nullptr;
}

std::string DescribeSceneParameter(const SceneParameter& used, int digits) {
    if (digits <= 1) return used.meaning;
    char range[32];
    std::snprintf(range, sizeof range, " (%X-%0*X)", static_cast<unsigned>(used.low), digits,
                  static_cast<unsigned>(used.high));
    return used.meaning + std::string(range);
}

}  // namespace player
