/*
 * Turns rule texts into checked rules. ReadRuleFile strips comments and blank lines and tags each
 * rule with its file and line; ParseRules sends each text through ParseRule, which stops at the
 * first thing wrong, and then refuses a second rule for the same parameter. A bad rule adds one
 * error and the rest are still parsed, so the result can be incomplete and callers must look at
 * `errors`. Description parameters and song columns are read with the same index and must stay
 * parallel.
 */
#include "player/react/ReactRules.h"

#include <cstdlib>
#include <fstream>

#include "player/song/Song.h"

namespace player::react {
namespace {

constexpr Feature kFeatures[] = {Feature::Level, Feature::Bass,  Feature::Mid,
                                 Feature::Treble, Feature::Onset, Feature::Beat};

bool IsEvent(Feature feature) { return feature == Feature::Onset || feature == Feature::Beat; }

// A value of hexadecimal digits only, at most eight of them.
bool ParseHex(const std::string& text, int32_t& value) {
    // The digit check keeps out the sign, spaces and 0x prefix that strtoul would accept. Eight
    // digits fit its result, but 80000000 and above turn negative as int32_t and are refused
    // below.
    if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    value = static_cast<int32_t>(std::strtoul(text.c_str(), nullptr, 16));
    return value >= 0;
}

std::string Trimmed(const std::string& text) {
    // The carriage return is in the set so that lines ending in CR LF leave none behind. Once a
    // first character is found a last one exists too: two spaces, Red=level and a space give 10 -
    // 2 + 1 = 9 characters.
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One rule, or the reason it is refused.
bool ParseRule(const std::string& text, const host::MachineDescription& description,
               const std::vector<SongColumn>& columns, ReactRule& rule, std::string& error) {
    // Red=level:00-80 splits into Red, level and, further down, 00-80. An equals sign at the very
    // start means an empty name and is refused like a missing one.
    size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "a rule is PARAM=FEATURE[:LOW-HIGH], e.g. Red=level:00-FE";
        return false;
    }
    std::string name = text.substr(0, equals);
    std::string rest = text.substr(equals + 1);
    size_t colon = rest.find(':');
    // Without a colon the position is npos, and substr then takes all of `rest` as the feature.
    std::string featureName = rest.substr(0, colon);
    rule.text = text;
    rule.parameter = -1;
    for (int i = 0; i < description.numGlobalParameters; ++i)
        if (name == description.parameters[i]->name) rule.parameter = i;
    if (rule.parameter < 0) {
        error = "the machine has no parameter " + name;
        return false;
    }
    bool known = false;
    for (Feature feature : kFeatures) {
        if (featureName == FeatureName(feature)) {
            rule.feature = feature;
            known = true;
        }
    }
    if (!known) {
        error = "unknown feature " + featureName + ": level, bass, mid, treble, onset or beat";
        return false;
    }
    const host::ParameterRecord& parameter = *description.parameters[rule.parameter];
    const SongColumn& column = columns[rule.parameter];
    bool trigger = parameter.type == host::kSwitchType;
    if (trigger) {
        if (colon != std::string::npos) {
            error = "a trigger takes no range: it fires on the tick of each " + featureName;
            return false;
        }
        if (!IsEvent(rule.feature)) {
            error = "a trigger fires on onset or beat, not on " + featureName;
            return false;
        }
        rule.response = Response::Fire;
        // A trigger has a single value to send, the column's highest, so both ends are set to it.
        rule.low = rule.high = column.maxValue;
        return true;
    }
    // Levels follow. For events the choice hangs on the name: Mode steps through its range, any
    // other parameter pulses.
    rule.response = !IsEvent(rule.feature) ? Response::Follow : name == "Mode" ? Response::Step : Response::Pulse;
    // Both ends start as the parameter's whole range, which is the answer when no range is
    // written.
    rule.low = parameter.minValue;
    rule.high = column.maxValue;
    if (colon == std::string::npos) return true;
    std::string range = rest.substr(colon + 1);
    // Splitting at the first dash is enough because ParseHex takes no signs. A lone 40 has no dash
    // and is refused.
    size_t dash = range.find('-');
    if (dash == std::string::npos || !ParseHex(range.substr(0, dash), rule.low) ||
        !ParseHex(range.substr(dash + 1), rule.high)) {
        error = "the range " + range + " is not LOW-HIGH in hexadecimal, e.g. 00-" +
                HexValue(column.maxValue, column.digits);
        return false;
    }
    // Each end is checked against the limits by itself and the two are not compared, so a downward
    // range such as 03E8-0000 passes.
    for (int32_t value : {rule.low, rule.high}) {
        if (value < parameter.minValue || value > column.maxValue) {
            error = "the range " + range + " is outside " + name + "'s " + HexValue(parameter.minValue, column.digits) +
                    "-" + HexValue(column.maxValue, column.digits);
            return false;
        }
    }
    return true;
}

}  // namespace

const char* FeatureName(Feature feature) {
    switch (feature) {
        case Feature::Level: return "level";
        case Feature::Bass: return "bass";
        case Feature::Mid: return "mid";
        case Feature::Treble: return "treble";
        case Feature::Onset: return "onset";
        case Feature::Beat: return "beat";
    }
    return "";
}

// Rules are appended to whatever `rules` already holds, so several sources can share one list.
bool ReadRuleFile(const std::string& path, std::vector<RuleText>& rules, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "--react-file " + path + ": cannot read the file";
        return false;
    }
    std::string line;
    // The number goes up for blank and comment lines as well, so an origin matches what an editor
    // shows.
    for (int number = 1; std::getline(file, line); ++number) {
        std::string rule = Trimmed(line.substr(0, line.find('#')));
        if (!rule.empty()) rules.push_back({path + ":" + std::to_string(number), rule});
    }
    return true;
}

std::vector<ReactRule> ParseRules(const std::vector<RuleText>& texts, const host::MachineDescription& description,
                                  std::vector<std::string>& errors) {
    const std::vector<SongColumn> columns = SongColumnsOf(description);
    std::vector<ReactRule> rules;
    // Holds the text that claimed each parameter, or null. The pointers lead into `texts`, which
    // stays unchanged during the call.
    std::vector<const RuleText*> ruleOf(columns.size(), nullptr);
    for (const RuleText& text : texts) {
        std::string where = text.origin == "--react" ? "--react " + text.text : text.origin + ": " + text.text;
        ReactRule rule;
        std::string error;
        if (!ParseRule(text.text, description, columns, rule, error)) {
            errors.push_back(where + ": " + error);
        } else if (const RuleText* first = ruleOf[rule.parameter]) {
            errors.push_back(where + ": " + columns[rule.parameter].name + " follows " + first->text +
                             " already (" + first->origin + ")");
        } else {
            // Only a good rule claims its parameter: after a refused Red=loudness a later
            // Red=level is still accepted.
            ruleOf[rule.parameter] = &text;
            rules.push_back(rule);
        }
    }
    return rules;
}

}  // namespace player::react
