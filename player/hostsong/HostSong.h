// What the player reads of a song saved by the host (.bmx, .bmw): the
// machines with their parameter layouts, saved values and patterns, the
// wires' input counts, and the arrangement. Waves, wave tables, song info,
// parameter windows, MIDI bindings and unknown sections are skipped by the
// section directory. docs/song-format.md tells how such a song plays.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "player/host/HostAbi.h"
#include "player/host/Parameters.h"
#include "player/report/ReadResult.h"

namespace player::hostsong {

// A parameter as the song itself describes it: its type a host::ParameterType,
// or kNoteType, which only instruments have and which is one byte wide.
using host::Parameter;
constexpr int kNoteType = 0;
using host::kByteType;
using host::kSwitchType;
using host::kWordType;

struct Pattern {
    std::string name;
    size_t rows = 0;
    // The global parameters' values, row after row: rows × the machine's
    // global count. Track parameters are not kept.
    std::vector<int32_t> globalCells;
};

constexpr int kMasterType = 0, kGeneratorType = 1, kEffectType = 2;

// A machine as the song saved it: not one the player runs (that is
// host::HostedMachine, driving the library's Machine), only its record.
struct SongMachine {
    std::string name;     // the file's bytes, Windows-1252, blanks kept
    int type = 0;         // kMasterType, kGeneratorType or kEffectType
    std::string library;  // the library's file name without ".dll"; empty for the master
    std::vector<Parameter> globals;
    std::vector<Parameter> trackParameters;
    std::vector<int32_t> savedGlobals;  // the machine's global values as saved
    std::vector<size_t> inputs;         // the machines wired into it, in wire order
    std::vector<Pattern> patterns;

    // A machine of the host's own that a later host hides from the user.
    bool Hidden() const { return !name.empty() && name[0] == '\x01'; }
    // An instance of this player's machine: library "Glintwheel", in any case.
    bool IsGlintwheel() const;
};

constexpr uint32_t kMuteCode = 0, kBreakCode = 1, kThruCode = 2, kFirstPatternCode = 16;

struct SequenceEvent {
    uint32_t tick;
    uint32_t code;  // without the "loop" mark
};

// One row of the arrangement: a machine's events in tick order.
struct SequenceTrack {
    size_t machine;
    std::vector<SequenceEvent> events;
};

struct HostSong {
    std::string version;  // the saving host's version text, empty if the file has none
    std::vector<SongMachine> machines;  // the master first
    uint32_t songEnd = 0, loopStart = 0, loopEnd = 0;  // in ticks
    std::vector<SequenceTrack> sequence;
    std::vector<std::string> notes;  // what was skipped or assumed, one line each
};

// True if the stream starts with the host's "Buzz" mark; reads 4 bytes.
bool StartsLikeHostSong(std::istream& file);

// Reads the song from a seekable stream; an error is where "header, byte N"
// or "section NAME, byte N". `ownLayout` walks instances of this machine in a
// song that does not describe their parameters.
ReadResult<HostSong> ReadHostSong(std::istream& file, const std::vector<Parameter>& ownLayout);

// Text of the file, in Windows-1252, as UTF-8; undefined bytes become U+FFFD.
std::string Utf8FromWindows1252(const std::string& text);

// A name as messages show it: its UTF-8 text in quotes, blanks kept.
std::string Quoted(const std::string& name);

}  // namespace player::hostsong
