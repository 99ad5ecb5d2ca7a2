// What each parameter does in each scene: the one table the player's panel
// shows and the README's scene table says in words (a test holds the two
// alike). Mode and the background's Red, Green and Blue mean the same in
// every scene and are not listed; every other parameter a scene leaves out is
// unused there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace player {

struct SceneParameter {
    const char* parameter;  // the machine's name for it: "Param1"
    const char* meaning;    // what it does in the scene: "points"
    // The values the scene tells apart: higher ones do what `high` does. A
    // switch's are 0 and 1.
    int32_t low, high;
    // At 0 the scene shows nothing (no points, no births, a plane seen edge on).
    bool emptyAtZero;
    // The value a scene chosen by hand while it shows nothing is given, if
    // this one is 0 then: the demo song's for the scene. 0: none.
    int32_t start;
};

// The parameters scene `mode` reads, in the machine's order; a mode above
// the last scene draws the blank scene and reads none.
const std::vector<SceneParameter>& SceneParametersOf(int32_t mode);

// The entry of `parameter` in scene `mode`, or null if the scene does not read it.
const SceneParameter* FindSceneParameter(int32_t mode, const std::string& parameter);

// "points (0-03E8)": the meaning and, for a value wider than a switch's one
// digit, the range in the host's hexadecimal, `digits` wide at its top.
std::string DescribeSceneParameter(const SceneParameter& used, int digits);

// The starting values scene `mode` is given when a hand chooses it while
// `values` (the values in force, in the machine's order, named by `names`)
// leave it showing nothing: each starting value whose parameter is 0. Empty
// when the scene shows something, or has no starting values.
struct StartingValue {
    size_t index;  // in `values`
    int32_t value;
};
std::vector<StartingValue> StartingValuesFor(int32_t mode, const std::vector<std::string>& names,
                                             const std::vector<int32_t>& values);

// What a parameter the scene does not read says.
constexpr const char* kUnusedHere = "unused here";

}  // namespace player
