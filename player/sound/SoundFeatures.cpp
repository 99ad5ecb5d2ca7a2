#include "player/sound/SoundFeatures.h"

namespace player::sound {

const FeatureSpec* FindFeature(const std::string& name) {
    for (const FeatureSpec& spec : kFeatureSpecs)
        if (name == spec.name) return &spec;
    return nullptr;
}

std::string FeatureNames() {
    std::string names;
    for (size_t i = 0; i < kFeatureCount; ++i)
        names += (i == 0 ? "" : i + 1 < kFeatureCount ? ", " : " or ") + std::string(kFeatureSpecs[i].name);
    return names;
}

}  // namespace player::sound
