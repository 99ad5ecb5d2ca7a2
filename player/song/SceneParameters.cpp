#include "player/song/SceneParameters.h"

#include <cstdio>

#include "player/song/SceneNames.h"

namespace player {
namespace {

constexpr int32_t kWordTop = 0xFFFE, kByteTop = 0xFE;

// The scenes' own reading of the values: the swarm and the burst handle at
// most 1000 points; the star field's spin and drift are off below 8000 and on
// from it, its orbit takes a step up at each tenth of the word's range up to
// the ninth, at E666. The starting values are the demo song's for the scene
// (player/demo/make-demo-song.py), with the counts it ramps up at their top.
const std::vector<SceneParameter> kScenes[kSceneCount] = {
    {},  // blank
    {
        {"Param1", "points", 0, 1000, true, 1000},
        {"Param5", "point size", 0, kByteTop, false, 0xE0},
        {"Param6", "red tint", 0, kByteTop, false, 0xC0},
        {"Param7", "green tint", 0, kByteTop, false, 0x30},
        {"Param8", "blue tint", 0, kByteTop, false, 0x30},
        {"Trigger1", "scatters the points anew", 0, 1, false, 0},
    },
    {},  // spinning shapes
    {
        {"Param1", "particles", 0, 1000, true, 1000},
        {"Param2", "one speed bound", 0, kWordTop, false, 0x1800},
        {"Param3", "the other speed bound", 0, kWordTop, false, 0x6000},
        {"Param4", "how often they are born again", 0, kWordTop, true, 0x0C00},
        {"Param5", "red fades", 0, kByteTop, false, 0x10},
        {"Param6", "green fades", 0, kByteTop, false, 0x06},
        {"Param7", "blue fades", 0, kByteTop, false, 0x03},
        {"Param8", "particle size", 0, kByteTop, false, 0x80},
    },
    {},  // textured cube
    {
        {"Param1", "plane tilt, 4000 faces you", 0, kWordTop, true, 0x1000},
        {"Param2", "spin, on from 8000", 0, 0x8000, false, 0x8000},
        {"Param3", "drift inwards, on from 8000", 0, 0x8000, false, 0},
        {"Param4", "orbit, faster at each 199A", 0, 0xE666, false, 0x2000},
    },
    {
        {"Param5", "turn about X", 0, kByteTop, false, 0},
        {"Param6", "turn about Y", 0, kByteTop, false, 0},
        {"Param7", "turn about Z", 0, kByteTop, false, 0},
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

std::vector<StartingValue> StartingValuesFor(int32_t mode, const std::vector<std::string>& names,
                                             const std::vector<int32_t>& values) {
    auto valueOf = [&](const char* parameter) -> const int32_t* {
        for (size_t i = 0; i < names.size() && i < values.size(); ++i)
            if (names[i] == parameter) return &values[i];
        return nullptr;
    };
    bool showsNothing = false;
    for (const SceneParameter& used : SceneParametersOf(mode)) {
        const int32_t* value = valueOf(used.parameter);
        showsNothing = showsNothing || (used.emptyAtZero && value && *value == 0);
    }
    std::vector<StartingValue> starting;
    if (!showsNothing) return starting;
    for (const SceneParameter& used : SceneParametersOf(mode)) {
        const int32_t* value = valueOf(used.parameter);
        if (used.start && value && *value == 0)
            starting.push_back({static_cast<size_t>(value - values.data()), used.start});
    }
    return starting;
}

std::string DescribeSceneParameter(const SceneParameter& used, int digits) {
    if (digits <= 1) return used.meaning;
    char range[32];
    std::snprintf(range, sizeof range, " (%X-%0*X)", static_cast<unsigned>(used.low), digits,
                  static_cast<unsigned>(used.high));
    return used.meaning + std::string(range);
}

}  // namespace player
