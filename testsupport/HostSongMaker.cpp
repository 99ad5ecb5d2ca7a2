/*
 * Splits a song file into its named sections, appends machines, patterns, wires and tracks to the
 * section bytes, and joins the sections again behind a fresh directory. Entries are appended with
 * Put, while the counts stored ahead of them are corrected with Raise, so the two must be kept in
 * step. AddToSong reads the machine count before raising it: new machines take the indices from
 * there on, and their wires and tracks refer to them by those indices. The input song is only
 * read; all edits happen on copies of its sections.
 */
#include "testsupport/HostSongMaker.h"

#include <algorithm>
#include <stdexcept>

namespace player {
namespace {

// Writes the low `width` bytes, lowest first, and drops the rest: 0x4000 at width 2 becomes 00 40.
// `width` is at most 4, since a shift by 32 bits is undefined.
void Put(std::vector<uint8_t>& bytes, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> 8 * i));
}
void PutText(std::vector<uint8_t>& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}
// Reads what Put writes; `at` throws std::out_of_range when the field runs past the end.
uint32_t Get(const std::vector<uint8_t>& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes.at(at + i)) << 8 * i;
    return value;
}
void Set(std::vector<uint8_t>& bytes, size_t at, int width, uint32_t value) {
    for (int i = 0; i < width; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> 8 * i);
}
// The sum is cut to `width` bytes, so a two-byte count wraps past 65535.
void Raise(std::vector<uint8_t>& bytes, size_t at, int width, uint32_t by) {
    Set(bytes, at, width, Get(bytes, at, width) + by);
}

struct Section {
    std::string name;
    std::vector<uint8_t> bytes;
};

// One event (16, 1) for machine 2 gives 02 00, 01 00 00 00, 02 01, 10 00 01. With
// `emptyTrackWidths` false, a track without events ends after its first six bytes.
void PutTrack(std::vector<uint8_t>& sequ, uint32_t machine, const MadeTrack& track, bool emptyTrackWidths) {
    Put(sequ, machine, 2);
    Put(sequ, static_cast<uint32_t>(track.size()), 4);
    if (track.empty() && !emptyTrackWidths) return;
    Put(sequ, 2, 1);  // ticks in words, codes in bytes
    Put(sequ, 1, 1);
    for (auto [tick, code] : track) {
        Put(sequ, tick, 2);
        Put(sequ, code, 1);
    }
}

// A pattern with empty wire rows for each of `inputs`.
void PutPattern(std::vector<uint8_t>& patt, const MadePattern& pattern, const std::vector<uint32_t>& inputs,
                bool wireSourceWords) {
    PutText(patt, pattern.name);
    Put(patt, static_cast<uint32_t>(pattern.rows.size()), 2);
    // Each wire takes four bytes per row. Two inputs and 4 rows make 2 * (2 + 16) = 36 bytes with
    // source words, 32 without.
    for (uint32_t source : inputs) {
        if (wireSourceWords) Put(patt, source, 2);
        for (size_t row = 0; row < pattern.rows.size(); ++row) Put(patt, 0xFFFFFFFF, 4);
    }
    // The row bytes go in unchanged, so each row must already have the width its machine's layout
    // gives.
    for (const std::vector<uint8_t>& row : pattern.rows) patt.insert(patt.end(), row.begin(), row.end());
}

}  // namespace

// Cells are matched by their index in `layout`. An index outside it has no effect, and of two
// cells with the same index the later wins. ValueBytes sets each cell's width, so a wide no-value
// is cut to fit.
std::vector<uint8_t> GlintwheelRow(std::initializer_list<std::pair<int, int>> cells,
                                   const std::vector<hostsong::Parameter>& layout) {
    std::vector<uint8_t> row;
    for (size_t i = 0; i < layout.size(); ++i) {
        uint32_t value = static_cast<uint32_t>(layout[i].noValue);
        for (auto [index, given] : cells) {
            if (index == static_cast<int>(i)) value = static_cast<uint32_t>(given);
        }
        Put(row, value, host::ValueBytes(layout[i].type));
    }
    return row;
}

// Five bytes in all: MasterRow(125, -1) gives FF FF 7D 00 FF. Any negative argument counts as
// empty.
std::vector<uint8_t> MasterRow(int beatsPerMinute, int ticksPerBeat) {
    std::vector<uint8_t> row;
    Put(row, 0xFFFF, 2);  // Volume
    Put(row, beatsPerMinute < 0 ? 0xFFFF : beatsPerMinute, 2);
    Put(row, ticksPerBeat < 0 ? 0xFF : ticksPerBeat, 1);
    return row;
}

std::vector<uint8_t> AddToSong(const std::vector<uint8_t>& song, const SongAdditions& additions,
                               const std::vector<hostsong::Parameter>& layout) {
    std::vector<Section> sections;
    // The directory starts at byte 8 with 12 bytes per slot: four of name, then offset and size.
    // Slot 2 is therefore at byte 32.
    for (uint32_t slot = 0; slot < Get(song, 4, 4); ++slot) {
        size_t at = 8 + slot * 12;
        uint32_t offset = Get(song, at + 4, 4), size = Get(song, at + 8, 4);
        sections.push_back({std::string(song.begin() + at, song.begin() + at + 4),
                            std::vector<uint8_t>(song.begin() + offset, song.begin() + offset + size)});
    }
    // Returns a reference into `sections`, so appending to it changes the section itself. These
    // references hold only while `sections` neither grows nor loses an element.
    auto section = [&](const char* name) -> std::vector<uint8_t>& {
        for (Section& s : sections) {
            if (s.name == name) return s.bytes;
        }
        throw std::logic_error(std::string("no section ") + name);
    };
    std::vector<uint8_t>& para = section("PARA");
    std::vector<uint8_t>& mach = section("MACH");
    std::vector<uint8_t>& patt = section("PATT");
    std::vector<uint8_t>& sequ = section("SEQU");
    // Must be read before the count is raised below. In a song of 5 machines, numbered 0 to 4, the
    // first added one is 5.
    const uint32_t firstNew = Get(mach, 0, 2);
    const uint32_t added = static_cast<uint32_t>(additions.instances.size());

    if (additions.describeInstances) Raise(para, 0, 4, added);
    Raise(mach, 0, 2, added);
    for (const MadeInstance& instance : additions.instances) {
        if (additions.describeInstances) {
            PutText(para, instance.name);
            PutText(para, "QVR Glintwheel");
            Put(para, static_cast<uint32_t>(layout.size()), 4);
            Put(para, 0, 4);
            for (const hostsong::Parameter& parameter : layout) {
                Put(para, parameter.type, 1);
                PutText(para, parameter.name);
                for (int32_t value : {parameter.minValue, parameter.maxValue, parameter.noValue, parameter.flags,
                                      parameter.defaultValue})
                    Put(para, static_cast<uint32_t>(value), 4);
            }
        }
        PutText(mach, instance.name);
        Put(mach, 1, 1);  // a generator
        PutText(mach, instance.library);
        Put(mach, 0, 4);  // x and y: the centre
        Put(mach, 0, 4);
        Put(mach, 0, 4);  // no data
        Put(mach, 0, 2);  // no attributes
        // The saved bytes have no length in front of them, so a wrong number of them would shift
        // everything read after.
        mach.insert(mach.end(), instance.saved.begin(), instance.saved.end());
        Put(mach, 0, 2);  // no tracks
        // A PATT block names no machine; its place in the section ties it to one. Blocks are
        // therefore appended in the same loop as the MACH entries, and a machine without patterns
        // still gets its two counts.
        Put(patt, static_cast<uint32_t>(instance.patterns.size()), 2);
        Put(patt, 0, 2);
        for (const MadePattern& pattern : instance.patterns)
            PutPattern(patt, pattern, instance.inputs, additions.wireSourceWords);
    }

    std::vector<uint8_t>& conn = section("CONN");
    // Taken before new wires are added, so the search for the master's inputs further down covers
    // just the wires the song came with.
    const uint32_t realWires = Get(conn, 0, 2);
    for (uint32_t i = 0; i < added; ++i) {
        for (uint32_t source : additions.instances[i].inputs) {
            // Eight bytes per wire: source, destination and two more words. Machine 2 into machine
            // 5 is 02 00 05 00 00 40 00 40.
            for (uint32_t word : {source, firstNew + i, 0x4000u, 0x4000u}) Put(conn, word, 2);
            Raise(conn, 0, 2, 1);
        }
    }
    // The master's block comes first in PATT: "no patterns, no tracks" in the real songs.
    if (!additions.masterPatterns.empty()) {
        std::vector<uint32_t> inputs;
        // Wires follow the two-byte count, eight bytes each, and destination 0 is the master. Wire
        // 1 starts at byte 10 with its destination at 12. The sources are kept in wire order.
        for (uint32_t wire = 0; wire < realWires; ++wire) {
            if (Get(conn, 2 + wire * 8 + 2, 2) == 0) inputs.push_back(Get(conn, 2 + wire * 8, 2));
        }
        std::vector<uint8_t> block;
        Put(block, static_cast<uint32_t>(additions.masterPatterns.size()), 2);
        Put(block, 0, 2);
        for (const MadePattern& pattern : additions.masterPatterns)
            PutPattern(block, pattern, inputs, additions.wireSourceWords);
        // Cuts just the two counts of the empty block, which is why the master must have no
        // patterns beforehand.
        patt.erase(patt.begin(), patt.begin() + 4);
        patt.insert(patt.begin(), block.begin(), block.end());
    }

    uint32_t tracks = static_cast<uint32_t>(additions.masterTracks.size());
    for (const MadeTrack& track : additions.masterTracks) PutTrack(sequ, 0, track, additions.emptyTrackWidths);
    for (uint32_t i = 0; i < added; ++i) {
        for (const MadeTrack& track : additions.instances[i].tracks)
            PutTrack(sequ, firstNew + i, track, additions.emptyTrackWidths);
        tracks += static_cast<uint32_t>(additions.instances[i].tracks.size());
    }
    // The count at byte 12 covers the tracks of all machines together, so it is raised once, by
    // the sum.
    Raise(sequ, 12, 2, tracks);
    // An unset value leaves the song's own. The test is for presence, so a given 0 is written too.
    for (auto [value, at] : {std::pair{additions.songEnd, 0}, {additions.loopStart, 4}, {additions.loopEnd, 8}}) {
        if (value) Set(sequ, at, 4, *value);
    }

    // Erasing shifts the later sections, and the references taken above would then name the wrong
    // ones. It has to come after the last edit.
    if (additions.dropLayouts) {
        sections.erase(std::remove_if(sections.begin(), sections.end(),
                                      [](const Section& s) { return s.name == "PARA"; }),
                       sections.end());
    }
    std::vector<uint8_t> made = {'B', 'u', 'z', 'z'};
    Put(made, static_cast<uint32_t>(sections.size()), 4);
    // The directory has room for 31 slots however many are used, so the first section always
    // starts at byte 380.
    uint32_t offset = 8 + 31 * 12;
    for (const Section& s : sections) {
        made.insert(made.end(), s.name.begin(), s.name.end());
        Put(made, offset, 4);
        Put(made, static_cast<uint32_t>(s.bytes.size()), 4);
        offset += static_cast<uint32_t>(s.bytes.size());
    }
    // Fills the unused slots with zeros: with 7 sections, bytes 92 to 379.
    made.resize(8 + 31 * 12);
    for (const Section& s : sections) made.insert(made.end(), s.bytes.begin(), s.bytes.end());
    return made;
}

}  // namespace player
