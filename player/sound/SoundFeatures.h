// What the sound is doing at a tick, as a reaction reads it, and the table of
// its features: each one's name (as the rules, the help and the meters write
// it), whether it is a level or an event, where SoundFeatures holds it and
// what it is. A feature is added by a field here, a row of the table, and
// its computing in SoundAnalysis; the rules, the reaction, --help and the
// meters take it from the table.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>

namespace player::sound {

struct SoundFeatures {
    // 0..1 after an adaptive gain, smoothed (fast attack, slower release):
    // the whole signal's loudness and that of its low, middle and high band.
    float level = 0, bass = 0, mid = 0, treble = 0;
    bool onset = false;  // a hit since the tick before
    bool beat = false;   // a beat of the tracked pulse since the tick before
};

enum class Feature { Level, Bass, Mid, Treble, Onset, Beat };

struct FeatureSpec {
    Feature feature;
    const char* name;
    float SoundFeatures::*level;  // a level, 0 to 1; null for an event
    bool SoundFeatures::*event;   // an event, set on the tick it falls before; null for a level
    const char* meaning;
};

// In Feature's order: the levels, then the events.
inline constexpr FeatureSpec kFeatureSpecs[] = {
    {Feature::Level, "level", &SoundFeatures::level, nullptr, "the loudness of the whole sound"},
    {Feature::Bass, "bass", &SoundFeatures::bass, nullptr, "the loudness below 250 Hz"},
    {Feature::Mid, "mid", &SoundFeatures::mid, nullptr, "the loudness from 250 Hz to 4 kHz"},
    {Feature::Treble, "treble", &SoundFeatures::treble, nullptr, "the loudness from 4 to 16 kHz"},
    {Feature::Onset, "onset", nullptr, &SoundFeatures::onset, "a hit, a drum or a plucked note"},
    {Feature::Beat, "beat", nullptr, &SoundFeatures::beat, "the pulse, on every beat with a hit or not"},
};
inline constexpr size_t kFeatureCount = std::size(kFeatureSpecs);
constexpr bool InFeatureOrder() {
    for (size_t i = 0; i < kFeatureCount; ++i)
        if (static_cast<size_t>(kFeatureSpecs[i].feature) != i || !kFeatureSpecs[i].level == !kFeatureSpecs[i].event)
            return false;
    return true;
}
static_assert(InFeatureOrder(), "one row a feature, in Feature's order, each a level or an event");

inline const FeatureSpec& SpecOf(Feature feature) { return kFeatureSpecs[static_cast<size_t>(feature)]; }
// The feature of that name; null if there is none.
const FeatureSpec* FindFeature(const std::string& name);
// "level, bass, mid, treble, onset or beat"; with `eventsOnly`, "onset or beat".
std::string FeatureNames(bool eventsOnly = false);

}  // namespace player::sound
