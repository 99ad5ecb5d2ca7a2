// The README's scene table says in words what the player's scene table holds:
// for each scene the parameters it reads, each as the panel describes it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "player/song/SceneNames.h"
#include "player/song/SceneParameters.h"
#include "player/tests/MachineColumns.h"

namespace player {
namespace {

int DigitsOf(const std::string& parameter) {
    for (const SongColumn& column : MachineColumns())
        if (column.name == parameter) return column.Digits();
    ADD_FAILURE() << "the machine has no parameter " << parameter;
    return 0;
}

// The README's words for a scene: "`Param1` points (0-03E8); `Param5` ...".
std::string InWords(int32_t mode) {
    std::string words;
    for (const SceneParameter& used : SceneParametersOf(mode)) {
        if (!words.empty()) words += "; ";
        words += std::string("`") + used.parameter + "` " + DescribeSceneParameter(used, DigitsOf(used.parameter));
    }
    return words.empty() ? "the background only" : words;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The table's rows "| 01 | point swarm: ... | what shapes it |", by mode.
std::map<int32_t, std::vector<std::string>> ReadmeSceneRows() {
    std::ifstream readme(GLINTWHEEL_README);
    EXPECT_TRUE(readme) << "cannot read " << GLINTWHEEL_README;
    std::map<int32_t, std::vector<std::string>> rows;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| 0", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream split(line.substr(1));
        for (std::string cell; std::getline(split, cell, '|');) cells.push_back(Trim(cell));
        if (cells.size() == 3) rows[std::stoi(cells[0], nullptr, 16)] = cells;
    }
    return rows;
}

TEST(SceneParameters, TheReadmesSceneTableSaysWhatTheTableInTheCodeHolds) {
    std::map<int32_t, std::vector<std::string>> rows = ReadmeSceneRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kSceneCount));
    for (int32_t mode = 0; mode < kSceneCount; ++mode) {
        ASSERT_TRUE(rows.count(mode)) << "no row for mode " << mode;
        EXPECT_EQ(rows[mode][1].rfind(SceneName(mode), 0), 0u) << rows[mode][1];
        EXPECT_EQ(rows[mode][2], InWords(mode)) << "mode " << mode;
    }
}

TEST(SceneParameters, EachSceneNamesParametersOfTheMachineWithinTheirRanges) {
    for (int32_t mode = 0; mode < kSceneCount; ++mode) {
        for (const SceneParameter& used : SceneParametersOf(mode)) {
            int32_t top = 0;
            for (const SongColumn& column : MachineColumns())
                if (column.name == used.parameter) top = column.Highest();
            EXPECT_GT(top, 0) << used.parameter << " in mode " << mode;
            EXPECT_LT(used.low, used.high) << used.parameter << " in mode " << mode;
            EXPECT_LE(used.high, top) << used.parameter << " in mode " << mode;
        }
    }
    EXPECT_EQ(&SceneParametersOf(0x0A), &SceneParametersOf(0));  // above the scenes: the blank one
}

// The starting values are the demo's: each one is a value the demo song
// gives that parameter while it plays the scene.
TEST(SceneParameters, TheStartingValuesAreValuesTheDemoPlaysInTheirScene) {
    ReadResult<Song> demo = LoadSong("demo.song", MachineColumns());
    ASSERT_TRUE(demo.Ok()) << demo.ErrorText();
    for (int32_t mode = 0; mode < kSceneCount; ++mode) {
        for (const SceneParameter& used : SceneParametersOf(mode)) {
            if (!used.start) continue;
            size_t column = 0;
            while (column < MachineColumns().size() && MachineColumns()[column].name != used.parameter) ++column;
            bool played = false;
            for (const ModeSpan& span : ModeSpans(*demo.value)) {
                if (span.mode != mode) continue;
                for (size_t row = span.firstRow; row < span.firstRow + span.rowCount; ++row)
                    played = played || demo.value->rows[row][column] == used.start;
            }
            EXPECT_TRUE(played) << used.parameter << " " << std::hex << used.start << " in mode " << mode;
        }
    }
}

}  // namespace
}  // namespace player
