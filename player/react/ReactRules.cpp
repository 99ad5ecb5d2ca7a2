/*
 * Reads reaction rules from a text file and checks them against the machine's parameters.
 * ReadRuleFile reduces the file to one entry per rule, each with its path and line number, and
 * keeps a line with a bad byte as an entry that carries the fault. ParseRules then goes through
 * the entries in order, turning the good ones into ReactRules and collecting a message for each of
 * the others. One bad rule thus does not hide the next, and no parameter ends up with two rules.
 */
#include "player/react/ReactRules.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "player/song/Song.h"

namespace player::react {
namespace {

bool IsEvent(Feature feature) { return sound::SpecOf(feature).event != nullptr; }

// The length of the UTF-8 sequence at `at`, or 0 if it is not one: the
// shortest form of a code point up to U+10FFFF, not a surrogate.
size_t Utf8Length(const std::string& text, size_t at) {
    // Past the end of the text this yields 0, which is no continuation byte, so a sequence cut off
    // by the line's end is refused without reading beyond it.
    auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    unsigned lead = byte(at);
    // The leads left out are the continuation bytes 0x80 to 0xBF, 0xC0 and 0xC1, which could only
    // begin overlong forms, and those from 0xF5, which lie beyond U+10FFFF.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // The second byte's range, narrower after the leads that could begin an overlong form or a surrogate.
    unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    // The bytes ED A0 80 would spell the surrogate U+D800; A0 is above 9F, so the answer is 0.
    // Likewise E0 80 is refused because 80 is below A0.
    unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (size_t i = 1; i < length; ++i) {
        unsigned next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

// "7: byte 0x1A ...": the column of the first byte that cannot be in a rules
// file, and what it is; empty if the line is text.
std::string BadByte(const std::string& line) {
    // Columns count bytes from 1: a 0x1A right after "Red=" is reported at column 5. A length of 0
    // returns before the step forward, so the loop always advances.
    for (size_t at = 0; at < line.size();) {
        unsigned char byte = static_cast<unsigned char>(line[at]);
        size_t length = Utf8Length(line, at);
        bool control = byte == 0x7F || (byte < 0x20 && byte != '\t');
        if (length == 0 || control) {
            char text[96];
            std::snprintf(text, sizeof text, "%zu: byte 0x%02X %s", at + 1, byte,
                          control ? "is a control character: a rules file holds text" : "is not UTF-8 text");
            return text;
        }
        at += length;
    }
    return "";
}

// A rule as an error shows it: cut short if it is too long to be read.
std::string Shown(const std::string& rule) {
    constexpr size_t kShownBytes = 40;
    if (rule.size() <= kShownBytes) return rule;
    return rule.substr(0, kShownBytes) + "... (" + std::to_string(rule.size()) + " bytes)";
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One rule, or the reason it is refused.
bool ParseRule(const std::string& text, const std::vector<host::Parameter>& parameters, ReactRule& rule,
               std::string& error) {
    // "Red=level:00-FE" splits at the first equals sign into Red and "level:00-FE", then at the
    // colon into the feature level and the range 00-FE, giving low 0 and high 254.
    size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "a rule is PARAM=FEATURE[:LOW-HIGH], e.g. Red=level:00-FE";
        return false;
    }
    std::string name = text.substr(0, equals);
    std::string rest = text.substr(equals + 1);
    size_t colon = rest.find(':');
    std::string featureName = rest.substr(0, colon);
    rule.text = text;
    // The index must be checked before anything uses it, as it picks the parameter below and the
    // caller's entry in its table of rules taken.
    rule.parameter = host::IndexOf(parameters, name);
    if (rule.parameter < 0) {
        error = "the machine has no parameter " + name;
        return false;
    }
    const sound::FeatureSpec* feature = sound::FindFeature(featureName);
    if (!feature) {
        error = "unknown feature " + featureName + ": " + sound::FeatureNames();
        return false;
    }
    rule.feature = feature->feature;
    const host::Parameter& parameter = parameters[rule.parameter];
    if (parameter.IsSwitch()) {
        if (colon != std::string::npos) {
            error = "a trigger takes no range: it fires on the tick of each " + featureName;
            return false;
        }
        if (!IsEvent(rule.feature)) {
            error = "a trigger fires on " + sound::FeatureNames(true) + ", not on " + featureName;
            return false;
        }
        rule.response = Response::Fire;
        // A trigger has one value to deliver, so both ends hold it.
        rule.low = rule.high = parameter.Highest();
        return true;
    }
    // A level makes any parameter follow it, Mode included; only an event tells Mode, which steps,
    // from the others, which pulse.
    rule.response = !IsEvent(rule.feature) ? Response::Follow : name == "Mode" ? Response::Step : Response::Pulse;
    // Without a range the rule spans everything the parameter accepts.
    rule.low = parameter.Lowest();
    rule.high = parameter.Highest();
    if (colon == std::string::npos) return true;
    std::string range = rest.substr(colon + 1);
    size_t dash = range.find('-');
    // The values as a song's cells hold them.
    std::optional<int32_t> low = HexNumber(range.substr(0, dash)), high;
    // Without a dash `high` stays empty, so a single value such as "10" is refused below.
    if (dash != std::string::npos) high = HexNumber(range.substr(dash + 1));
    if (!low || !high) {
        error = "the range " + range + " is not LOW-HIGH in hexadecimal, e.g. 00-" +
                HexValue(parameter.Highest(), parameter.Digits());
        return false;
    }
    // The two ends are not compared, so FE-00 is accepted and keeps its low above its high.
    rule.low = *low;
    rule.high = *high;
    for (int32_t value : {rule.low, rule.high}) {
        if (!parameter.Takes(value)) {
            error = "the range " + range + " is outside " + name + "'s " +
                    HexValue(parameter.Lowest(), parameter.Digits()) + "-" +
                    HexValue(parameter.Highest(), parameter.Digits());
            return false;
        }
    }
    return true;
}

}  // namespace

// The rules are appended to what the caller already has. False means the file itself could not be
// read; a faulty line still gives true and is left for ParseRules to report.
bool ReadRuleFile(const std::string& path, std::vector<RuleText>& rules, std::string& error) {
    std::error_code ignored;
    // On some systems a folder opens as a stream and fails only when read, so it is ruled out
    // beforehand. The error code keeps this check from throwing.
    if (std::filesystem::is_directory(path, ignored)) {
        error = "--react-file " + path + ": cannot read the file: it is a folder";
        return false;
    }
    // In text mode Windows takes a 0x1A byte as the end of the file; binary mode lets BadByte see
    // it.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "--react-file " + path + ": cannot read the file: " + std::strerror(errno);
        return false;
    }
    std::string text(std::istreambuf_iterator<char>(file), {});
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    size_t start = text.compare(0, byteOrderMark.size(), byteOrderMark) == 0 ? byteOrderMark.size() : 0;
    for (int number = 1; start < text.size(); ++number) {
        // A last line without a newline ends at the text's size, and `start` then lies past it,
        // which ends the loop. A closing newline adds no empty line.
        size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string where = path + ":" + std::to_string(number);
        // The check comes before the comment is cut off, so a bad byte inside a comment is
        // reported too.
        if (std::string fault = BadByte(line); !fault.empty()) {
            rules.push_back({where, "", fault});
            continue;
        }
        std::string rule = Trimmed(line.substr(0, line.find('#')));
        if (!rule.empty()) rules.push_back({where, rule});
    }
    return true;
}

std::vector<ReactRule> ParseRules(const std::vector<RuleText>& texts, const host::MachineDescription& description,
                                  std::vector<std::string>& errors) {
    const std::vector<host::Parameter> parameters = host::ParametersOf(description);
    std::vector<ReactRule> rules;
    // For each parameter this holds the entry whose rule was accepted, to be named when a second
    // one turns up. The pointers lead into `texts`, which does not change here.
    std::vector<const RuleText*> ruleOf(parameters.size(), nullptr);
    // The longest rule is a trigger's name, a feature and two eight-digit values.
    constexpr size_t kLongestRule = 64;
    for (const RuleText& text : texts) {
        if (!text.unreadable.empty()) {
            errors.push_back(text.origin + ":" + text.unreadable);
            continue;
        }
        std::string shown = Shown(text.text);
        std::string where = text.origin == "--react" ? "--react " + shown : text.origin + ": " + shown;
        ReactRule rule;
        std::string error;
        // The order matters: length is tested before parsing, and `rule.parameter` is a valid
        // index only once ParseRule has succeeded.
        if (text.text.size() > kLongestRule) {
            errors.push_back(where + ": too long to be a rule, which is at most " + std::to_string(kLongestRule) +
                             " bytes");
        } else if (!ParseRule(text.text, parameters, rule, error)) {
            errors.push_back(where + ": " + error);
        } else if (const RuleText* first = ruleOf[rule.parameter]) {
            errors.push_back(where + ": " + parameters[rule.parameter].name + " follows " + first->text +
                             " already (" + first->origin + ")");
        } else {
            // Only an accepted rule claims its parameter, so a refused one does not block a later,
            // correct rule for it.
            ruleOf[rule.parameter] = &text;
            rules.push_back(rule);
        }
    }
    return rules;
}

}  // namespace player::react
