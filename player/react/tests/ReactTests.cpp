// The rules as the machine's description checks them, and the reaction they
// make of a sound, tick by tick.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "player/host/MachineHost.h"
#include "player/react/Reaction.h"
#include "player/sound/SoundAnalysis.h"
#include "testsupport/SoundSignals.h"

namespace {

using namespace player::react;
using player::sound::SoundAnalysis;

// Runs the rules against the description of a real machine library, loaded anew for each test
// because the framework builds a fresh fixture every time. The library's path is relative, so the
// tests depend on the directory they are started in.
class Rules : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp skips the test's body, so no test goes on to use the
        // description of a library that failed to load.
        ASSERT_TRUE(library_.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    }
    std::vector<ReactRule> Parse(const std::vector<std::string>& texts, std::vector<std::string>& errors) {
        std::vector<RuleText> given;
        // Every rule gets the origin --react, which is why the expected messages below begin with
        // it.
        for (const std::string& text : texts) given.push_back({"--react", text});
        return ParseRules(given, library_.Description(), errors);
    }
    // Finds a parameter's column by comparing names in the description's order. An unknown name
    // marks the test as failed but returns 0, so the test runs on with the first column and later
    // mismatches may only follow from that.
    size_t Index(const char* name) {
        for (int i = 0; i < library_.Description().numGlobalParameters; ++i)
            if (std::string(library_.Description().parameters[i]->name) == name) return i;
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }
    host::MachineLibrary library_;
};

// Parses all the bad rules in one call between two rules for Green, so it checks the order of the
// errors as well as their wording, and that a bad rule does not stop the ones after it.
TEST_F(Rules, EachBadRuleIsOneLineNamingIt) {
    struct Case {
        const char* rule;
        const char* error;
    };
    const Case cases[] = {
        {"Colour=level", "--react Colour=level: the machine has no parameter Colour"},
        {"Red=loudness", "--react Red=loudness: unknown feature loudness: level, bass, mid, treble, onset or beat"},
        {"Red", "--react Red: a rule is PARAM=FEATURE[:LOW-HIGH], e.g. Red=level:00-FE"},
        {"Red=level:00-FF", "--react Red=level:00-FF: the range 00-FF is outside Red's 00-FE"},
        {"Param1=bass:0000-10000",
         "--react Param1=bass:0000-10000: the range 0000-10000 is outside Param1's 0000-FFFE"},
        {"Red=level:0x10-0x20",
         "--react Red=level:0x10-0x20: the range 0x10-0x20 is not LOW-HIGH in hexadecimal, e.g. 00-FE"},
        {"Red=level:40", "--react Red=level:40: the range 40 is not LOW-HIGH in hexadecimal, e.g. 00-FE"},
        {"Trigger1=onset:0-1",
         "--react Trigger1=onset:0-1: a trigger takes no range: it fires on the tick of each onset"},
        {"Trigger2=level", "--react Trigger2=level: a trigger fires on onset or beat, not on level"},
    };
    // The one good rule. It comes first so that the last text, Green=treble, is refused as a
    // second rule for the same parameter.
    std::vector<std::string> texts = {"Green=mid"};
    for (const Case& c : cases) texts.push_back(c.rule);
    texts.push_back("Green=treble");
    std::vector<std::string> errors;
    std::vector<ReactRule> rules = Parse(texts, errors);
    // Nine cases and the duplicate make ten errors. Red is in five of the cases and none is
    // reported as a duplicate, so a refused rule does not claim its parameter.
    ASSERT_EQ(errors.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(errors[i], cases[i].error);
    EXPECT_EQ(errors.back(), "--react Green=treble: Green follows Green=mid already (--react)");
    ASSERT_EQ(rules.size(), 1u);
}

TEST_F(Rules, ARuleTakesItsRangeOrTheParametersWhole) {
    std::vector<std::string> errors;
    // Covers all four responses. The feature alone does not settle the response: an onset fires
    // Trigger1 but pulses Param5.
    std::vector<ReactRule> rules =
        Parse({"Red=level", "Param1=bass:03E8-0000", "Trigger1=onset", "Mode=beat:01-06", "Param5=onset:10-80"},
              errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_EQ(rules.size(), 5u);
    struct Expected {
        const char* parameter;
        Feature feature;
        Response response;
        int32_t low, high;
    };
    // Red without a range gets its whole 00-FE, the falling range of Param1 keeps its order
    // instead of being swapped, and a trigger has 1 at both ends.
    const Expected expected[] = {{"Red", Feature::Level, Response::Follow, 0, 0xFE},
                                 {"Param1", Feature::Bass, Response::Follow, 0x3E8, 0},
                                 {"Trigger1", Feature::Onset, Response::Fire, 1, 1},
                                 {"Mode", Feature::Beat, Response::Step, 1, 6},
                                 {"Param5", Feature::Onset, Response::Pulse, 0x10, 0x80}};
    for (size_t i = 0; i < rules.size(); ++i) {
        SCOPED_TRACE(rules[i].text);
        EXPECT_EQ(static_cast<size_t>(rules[i].parameter), Index(expected[i].parameter));
        EXPECT_EQ(rules[i].feature, expected[i].feature);
        EXPECT_EQ(rules[i].response, expected[i].response);
        EXPECT_EQ(rules[i].low, expected[i].low);
        EXPECT_EQ(rules[i].high, expected[i].high);
    }
}

TEST_F(Rules, ARulesFileHasOneRuleALineAndComments) {
    const char* path = "react-test-rules.txt";
    {
        std::ofstream file(path);
        // Five lines: a comment, an indented rule with a comment behind it, a blank line and two
        // more rules. Skipped lines still count, so the first rule's origin ends in 2 and the last
        // one's in 5.
        file << "# the background breathes\n  Red=level:00-80   # not too bright\n\nTrigger1=onset\nBlue=nothing\n";
    }
    std::vector<RuleText> texts;
    std::string error;
    ASSERT_TRUE(ReadRuleFile(path, texts, error)) << error;
    // Deleted before the checks on its contents, so a failure there leaves no file behind.
    std::remove(path);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].origin, "react-test-rules.txt:2");
    EXPECT_EQ(texts[0].text, "Red=level:00-80");
    std::vector<std::string> errors;
    // Blue=nothing is readable text, so reading the file accepts it and only parsing refuses it:
    // three texts, two rules, one error.
    EXPECT_EQ(ParseRules(texts, library_.Description(), errors).size(), 2u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "react-test-rules.txt:5: Blue=nothing: unknown feature nothing: level, bass, mid, treble, "
                         "onset or beat");
    EXPECT_FALSE(ReadRuleFile("no-such-rules.txt", texts, error));
    EXPECT_EQ(error, "--react-file no-such-rules.txt: cannot read the file: No such file or directory");
}

// Hits and a pulse of kicks under the rules of every response, at 20 ms
// ticks: the cells follow the features the tick reads, the song's other
// cells stay, and the song's cells of a reacting parameter give way, on the
// reaction's ticks and on the others (every fourth here), which carry no
// reacting value.
TEST_F(Rules, EachResponseSetsItsCellFromTheTicksFeatures) {
    // A fixed seed gives the same hits on every run.
    std::mt19937 random(2);
    std::vector<double> beats;
    player::sound::testing::Sound sound = player::sound::testing::Silence(8);
    AddHits(sound, player::sound::testing::Pulse(120, 8, {}, {}, beats), random);
    const SoundAnalysis analysis = player::sound::testing::Analyse(sound);
    std::vector<std::string> errors;
    std::vector<ReactRule> rules =
        Parse({"Red=level:10-F0", "Trigger1=onset", "Mode=beat:04-06", "Param5=beat:10-80"}, errors);
    ASSERT_TRUE(errors.empty());
    const size_t columns = library_.Description().numGlobalParameters;
    Reaction reaction(rules);
    // Apply indexes the row by parameter without a check, so the row needs a cell for each one.
    player::SongRow songRow(columns);
    songRow[Index("Red")] = 0x33;
    songRow[Index("Trigger1")] = 1;
    songRow[Index("Green")] = 0x44;
    int32_t scene = 4;
    size_t onsets = 0, beatsSeen = 0;
    // Before time zero, so that the first reading also takes in an event at the very start.
    double previous = -1;
    for (int tick = 0; tick < 400; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        player::SongRow row = songRow;
        // Ticks 3, 7, 11 and so on are not the reaction's.
        if (tick % 4 == 3) {
            reaction.Apply(nullptr, row);
            EXPECT_EQ(row[Index("Green")], 0x44);
            for (const char* name : {"Red", "Trigger1", "Mode", "Param5"}) EXPECT_EQ(row[Index(name)], std::nullopt);
            continue;
        }
        double at = tick * 0.02;
        player::sound::SoundFeatures features = analysis.Between(previous, at);
        // Not moved on skipped ticks, so the next reading covers the gap: tick 4 reads from 0.04
        // to 0.08. An event that falls in a skipped tick is therefore still seen, which the onset
        // count at the end relies on.
        previous = at;
        reaction.Apply(&features, row);
        EXPECT_EQ(row[Index("Green")], 0x44);
        // E0 is the width of 10-F0: level 0.5 gives 16 + 112 = 128, or 80 hex.
        EXPECT_EQ(row[Index("Red")], 0x10 + static_cast<int32_t>(std::lround(features.level * 0xE0)));
        EXPECT_EQ(row[Index("Trigger1")], features.onset ? std::optional<int32_t>(1) : std::nullopt);
        // Follows the scene independently of the reaction: 4, 5, 6, then 4 again. A beat on tick 0
        // does not advance it, since that tick sets the first scene.
        if (tick > 0 && features.beat) scene = scene == 6 ? 4 : scene + 1;
        EXPECT_EQ(row[Index("Mode")], tick == 0 || features.beat ? std::optional<int32_t>(scene) : std::nullopt);
        EXPECT_EQ(row[Index("Param5")], features.beat ? 0x80 : 0x10);
        onsets += features.onset;
        beatsSeen += features.beat;
    }
    EXPECT_EQ(onsets, beats.size());
    EXPECT_GE(beatsSeen, beats.size() - 3);  // the pulse is found after a few beats
}

}  // namespace
