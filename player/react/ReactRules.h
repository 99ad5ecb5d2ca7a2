// The rules that make parameters follow the sound: PARAM=FEATURE[:LOW-HIGH],
// from --react and --react-file, checked against the machine's description.
//
//   Red=level:00-FE      a level (level, bass, mid, treble) mapped onto LOW..HIGH
//   Trigger1=onset       a trigger fired on the tick of a hit (onset) or a beat
//   Mode=beat:01-06      Mode stepped to the next scene of LOW..HIGH on each
//   Param1=onset:0-3E8   another parameter: HIGH on the tick of a hit, LOW otherwise
//
// Values are hexadecimal, as the song format writes them; without a range a
// rule spans the parameter's whole range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/host/HostAbi.h"

namespace player::react {

enum class Feature { Level, Bass, Mid, Treble, Onset, Beat };

// What a rule does with its feature.
enum class Response {
    Follow,  // a level mapped onto the range every tick
    Fire,    // a trigger fired on the tick of an event
    Step,    // Mode stepped through the range's scenes, one an event
    Pulse,   // HIGH on the tick of an event, LOW on the others
};

struct ReactRule {
    std::string text;  // as given, e.g. "Red=level:00-FE"
    int parameter;     // the parameter's index in the description
    Feature feature;
    Response response;
    int32_t low, high;  // may run downwards: HIGH below LOW
};

// A rule as given, and where: "--react" or "rules.txt:3".
struct RuleText {
    std::string origin;
    std::string text;
};

// The lines of a rules file: one rule a line, # starts a comment, blank lines
// skipped. False, with `error`, if the file cannot be read.
bool ReadRuleFile(const std::string& path, std::vector<RuleText>& rules, std::string& error);

// Checks every rule; each bad one is one line of `errors` naming it and what
// is wrong: an unknown parameter or feature, a range outside the parameter's,
// a range on a trigger, a second rule for one parameter.
std::vector<ReactRule> ParseRules(const std::vector<RuleText>& texts, const host::MachineDescription& description,
                                  std::vector<std::string>& errors);

// The feature's name as a rule writes it.
const char* FeatureName(Feature feature);

}  // namespace player::react
