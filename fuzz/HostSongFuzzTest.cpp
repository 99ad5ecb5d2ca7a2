// The host song reader fed damaged copies of the real songs and of songs made
// from them with instances of this machine and tempo changes: each file is
// either read, listed and its parts built, or refused with the section and
// byte of its fault; none crashes the process or holds the reader for long.
// A file that ever failed is kept under fuzz/fixtures/ and read on every run.
//
// GLINTWHEEL_FUZZ_FILES sets how many damaged files (default 3000),
// GLINTWHEEL_FUZZ_SEED the seed (default: from the clock). File n of seed s
// is the same on every run, so a printed seed and number make it again.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "fuzz/FuzzRunner.h"
#include "fuzz/HostSongMutator.h"
#include "player/host/MachineHost.h"
#include "player/hostsong/HostPart.h"
#include "player/hostsong/HostSongList.h"
#include "player/hostsong/SongFile.h"
#include "testsupport/Files.h"
#include "testsupport/HostSongMaker.h"

namespace {

namespace fs = std::filesystem;
using namespace player::hostsong;

const fs::path kSongs = GLINTWHEEL_BMX_DIR;
const fs::path kFixtures = GLINTWHEEL_FUZZ_FIXTURES_DIR;

// Reads each song as the player does, and builds every instance's part.
class SongReads : public fuzz::FuzzTarget {
public:
    explicit SongReads(const host::MachineDescription& description)
        : description_(description), columns_(host::ParametersOf(description)) {}

    bool Check(const std::string& path, std::string& fault) override {
        static const std::regex place("(header|section [A-Z]{4}), byte [0-9]+: [^\\n]+");
        player::ReadResult<HostSong> read = LoadHostSong(path, description_);
        if (!read.Ok()) {
            std::string error = read.ErrorText();
            if (error.rfind(path + ": ", 0) != 0 || !std::regex_match(error.substr(path.size() + 2), place))
                fault = "an error without its section and byte, or on more than one line: " + error;
            return false;
        }
        ListHostSong(*read.value, path);
        for (size_t machine : GlintwheelInstances(*read.value)) {
            player::ReadResult<player::Song> part = PartOf(*read.value, machine, columns_);
            if (part.Ok() && part.value->rows.size() != read.value->songEnd) fault = "a part shorter than the song";
        }
        return true;
    }

private:
    const host::MachineDescription& description_;
    std::vector<player::SongColumn> columns_;
};

using fuzz::Original;

// The real songs, and two made from them: instances playing patterns with
// every kind of event, one with machines wired into it, and the master
// changing the tempo; their wire rows with and without their source words.
std::vector<Original> Originals(const std::vector<Parameter>& layout) {
    std::vector<Original> originals;
    for (const char* name : {"buzz1.bmx", "buzz2.bmx", "buzz3.bmx"})
        originals.push_back({name, ReadFileBytes(kSongs / name)});
    player::MadeInstance glint;
    glint.name = "Glint";
    glint.saved = player::GlintwheelRow({{0, 3}, {13, 0x80}}, layout);
    glint.patterns = {{"a", {player::GlintwheelRow({{0, 1}}, layout), player::GlintwheelRow({{9, 1}}, layout)}},
                      {"b", {player::GlintwheelRow({{1, 0x1234}}, layout)}}};
    glint.tracks = {{{0, 0x10}, {1, 0x11}, {4, 0}, {6, 1}, {8, 0x90}, {9, 5}}, {{2, 0x11}}};
    for (bool sourceWords : {true, false}) {
        player::SongAdditions additions;
        additions.instances = {glint, glint};
        additions.instances[1].name = "Glint 2";
        additions.instances[1].inputs = {5, 4};  // the first Glint and the Guru wired into it
        additions.masterPatterns = {{"t", {player::MasterRow(140, -1), player::MasterRow(-1, 8)}}};
        additions.masterTracks = {{{3, 0x10}}, {}};
        additions.wireSourceWords = sourceWords;
        originals.push_back({sourceWords ? "made from buzz3.bmx" : "made from buzz3.bmx, wire rows without source",
                             player::AddToSong(originals[2].bytes, additions, layout)});
    }
    return originals;
}

class HostSongFuzz : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(library_.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    }
    fuzz::FuzzCounts ReadAll(size_t count, const fuzz::FileMaker& make) {
        SongReads reads(library_.Description());
        fuzz::FuzzCounts counts = fuzz::RunFuzz(count, make, ".bmx", reads);
        for (const std::string& failure : counts.failures) ADD_FAILURE() << failure;
        return counts;
    }
    host::MachineLibrary library_;
};

TEST_F(HostSongFuzz, EveryKeptFailureIsReadOrRefusedInTime) {
    SongReads reads(library_.Description());
    fuzz::RunKeptFiles(kFixtures, ".bmx", reads);
}

TEST_F(HostSongFuzz, DamagedSongsAreReadOrRefusedInTime) {
    const std::vector<Original> originals = Originals(host::ParametersOf(library_.Description()));
    const uint32_t seed = fuzz::SeedToRun();
    const size_t count = fuzz::FilesToRun(3000);
    std::printf("fuzz: %zu damaged songs from seed %u (GLINTWHEEL_FUZZ_SEED=%u makes them again)\n", count, seed,
                seed);
    const fuzz::FuzzCounts counts = ReadAll(count, fuzz::DamagedCopies(originals, seed, fuzz::MutateHostSong));
    std::printf("fuzz: %zu read, %zu refused\n", counts.taken, counts.refused);
    EXPECT_GT(counts.refused, count / 4) << "the damages reach the reader's checks";
}

}  // namespace
