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
#include "player/sound/SoundFeatures.h"

namespace player::react {

using sound::Feature;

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
    // Why a line of a rules file gives no rule: the column of a byte that
    // cannot be in one, and what it is ("7: byte 0x00 is a control ..."). Empty for a rule.
    std::string unreadable = {};
};

// The lines of a rules file, read as bytes: one rule a line, # starts a
// comment, blank lines skipped, CR LF line ends and a UTF-8 byte order mark
// taken as they come. A line with a byte that cannot be in a rules file (a
// control character other than a tab, or one that is not UTF-8 text) comes
// as unreadable, for ParseRules to say so in its place. False, with the
// reason in `error`, if the file cannot be read.
bool ReadRuleFile(const std::string& path, std::vector<RuleText>& rules, std::string& error);

// Checks every rule; each bad one is one line of `errors` naming it and what
// is wrong, in the rules' order: an unknown parameter or feature, a range
// outside the parameter's, a range on a trigger, a second rule for one
// parameter, a rule too long to be one (shown cut short), an unreadable line.
std::vector<ReactRule> ParseRules(const std::vector<RuleText>& texts, const host::MachineDescription& description,
                                  std::vector<std::string>& errors);

}  // namespace player::react
