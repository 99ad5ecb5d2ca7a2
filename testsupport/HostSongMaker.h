// Songs for the tests, made from a real host song by adding instances of this
// machine, patterns on the master and sequence tracks, and laying the
// sections out again behind a new directory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/hostsong/HostSong.h"

namespace player {

struct MadePattern {
    std::string name;
    std::vector<std::vector<uint8_t>> rows;  // each row's bytes as the pattern holds them
};

// One sequence track: (tick, code) events.
using MadeTrack = std::vector<std::pair<uint32_t, uint32_t>>;

struct MadeInstance {
    std::string name;
    std::string library = "Glintwheel";
    std::vector<uint8_t> saved;  // the 20 bytes of saved values
    std::vector<MadePattern> patterns;
    std::vector<MadeTrack> tracks;
    std::vector<uint32_t> inputs;  // machines wired into it, by index
};

struct SongAdditions {
    std::vector<MadeInstance> instances;
    bool describeInstances = true;  // false: no parameter layouts for them
    bool dropLayouts = false;       // the song without its PARA section
    std::vector<MadePattern> masterPatterns;  // rows from MasterRow
    std::vector<MadeTrack> masterTracks;
    bool wireSourceWords = true;  // whether the patterns' wire rows start with their source
    bool emptyTrackWidths = true;  // whether a track without events has its two width bytes
    std::optional<uint32_t> songEnd, loopStart, loopEnd;
};

// A row of this machine's 16 parameters: every cell its no-value but those given.
std::vector<uint8_t> GlintwheelRow(std::initializer_list<std::pair<int, int>> cells,
                                   const std::vector<hostsong::Parameter>& layout);
// A master row; -1 leaves a cell empty.
std::vector<uint8_t> MasterRow(int beatsPerMinute, int ticksPerBeat);

std::vector<uint8_t> AddToSong(const std::vector<uint8_t>& song, const SongAdditions& additions,
                               const std::vector<hostsong::Parameter>& layout);

}  // namespace player
