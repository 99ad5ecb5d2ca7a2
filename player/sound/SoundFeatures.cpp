/*
 * Looks a feature up by its exact, case-sensitive name and joins the names into a phrase, both by
 * walking the table in its order.
 */
#include "player/sound/SoundFeatures.h"

#include <vector>

namespace player::sound {

const FeatureSpec* FindFeature(const std::string& name) {
    for (const FeatureSpec& spec : kFeatureSpecs)
        if (name == spec.name) return &spec;
    return nullptr;
}

std::string FeatureNames(bool eventsOnly) {
    // Gathered first, since the last separator depends on how many names pass the filter.
    std::vector<const char*> names;
    for (const FeatureSpec& spec : kFeatureSpecs)
        if (spec.event || !eventsOnly) names.push_back(spec.name);
    std::string list;
    // The separator precedes its name: of six, i = 4 gets ", " and i = 5 gets " or ".
    for (size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 < names.size() ? ", " : " or ") + std::string(names[i]);
    return list;
}

}  // namespace player::sound
