/*
 * Turns one machine's share of a host song into the player's own Song: its tempo, one row of cells
 * per tick, and its loop. ChooseInstance picks the machine's index, and PartOf builds on the
 * timing that ReadTempo returns. Both ReadTempo and PartOf receive pattern rows through
 * ForEachRowPlayed, so tempo and cells follow the same rules for overlaps and the song's end.
 * Values that can be left out become notes and reading goes on, while an unusable tempo, length or
 * number of rows fails the whole read.
 */
#include "player/hostsong/HostPart.h"

#include <algorithm>
#include <functional>
#include <map>

namespace player::hostsong {
namespace {

// Notes are compared by their whole text.
void NoteOnce(std::vector<std::string>& notes, const std::string& note) {
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
}

// What one sequence track makes a machine play: pattern `pattern` from tick
// `start`, up to the song end or the next event that counts.
struct Placement {
    uint32_t start;
    const Pattern* pattern;  // null for mute, break and thru: nothing plays
};

// The events of `track` that mean something for the player; the others are
// skipped, each kind named once in a note.
std::vector<Placement> Placements(const HostSong& song, const SequenceTrack& track, std::vector<std::string>& notes) {
    const SongMachine& machine = song.machines[track.machine];
    std::vector<Placement> placements;
    for (const SequenceEvent& event : track.events) {
        // These codes are kept as empty placements because they end the pattern before them: with
        // a 64-row pattern at tick 0 and a mute at tick 16, only rows 0 to 15 play.
        if (event.code == kMuteCode || event.code == kBreakCode || event.code == kThruCode) {
            placements.push_back({event.tick, nullptr});
        } else if (event.code < kFirstPatternCode) {
            // A skipped event makes no placement, so the pattern before it plays on as if the
            // event were not there.
            NoteOnce(notes, "sequence code " + std::to_string(event.code) +
                                " has no known meaning: skipped (first at tick " + std::to_string(event.tick) +
                                " of " + Quoted(machine.name) + ")");
        } else if (event.code - kFirstPatternCode >= machine.patterns.size()) {
            // The branch above has taken the codes below kFirstPatternCode, so the subtraction
            // cannot go below zero. The text names no tick, so repeats of one missing pattern give
            // one note.
            NoteOnce(notes, "the sequence of " + Quoted(machine.name) + " plays pattern " +
                                std::to_string(event.code - kFirstPatternCode) + ", but the machine has " +
                                std::to_string(machine.patterns.size()) + ": skipped");
        } else {
            // Points into `song`, which must stay unchanged while the placements are in use.
            placements.push_back({event.tick, &machine.patterns[event.code - kFirstPatternCode]});
        }
    }
    return placements;
}

// A crafted song could make its tracks replay long patterns over and over:
// past this many rows in all its sequence is refused rather than walked.
constexpr uint64_t kMostRowsPlayed = 8 * uint64_t(kMostTicks);

// Calls `play(tick, pattern, row)` for every pattern row that machine
// `machine` receives before the song end, one sequence track after another
// in song order, so that at one tick a later track's row comes last. Ticks
// past kMostTicks are not played. False, with `error`, past kMostRowsPlayed.
bool ForEachRowPlayed(const HostSong& song, size_t machine, std::vector<std::string>& notes, std::string& error,
                      const std::function<void(uint32_t, const Pattern&, size_t)>& play) {
    // ReadTempo can come here without PartOf's check of the length, so the end is capped here as
    // well.
    const uint64_t songEnd = std::min(song.songEnd, kMostTicks);
    uint64_t played = 0;
    for (const SequenceTrack& track : song.sequence) {
        if (track.machine != machine) continue;
        std::vector<Placement> placements = Placements(song, track, notes);
        for (size_t i = 0; i < placements.size(); ++i) {
            if (!placements[i].pattern) continue;
            uint64_t start = placements[i].start;
            uint64_t end = i + 1 < placements.size() ? placements[i + 1].start : songEnd;
            // A pattern stops at whichever comes first: the next placement, the song's end or its
            // own last row. With 32 rows from tick 100, the next placement at 116 and the song's
            // end at 110, it plays ticks 100 to 109.
            end = std::min<uint64_t>({end, songEnd, start + placements[i].pattern->rows});
            // `end` is not past `start` when two events share a tick or one lies beyond the song's
            // end. The unsigned difference would wrap there, so it counts as 0, and the loop below
            // plays nothing.
            played += end > start ? end - start : 0;
            // Tested before this placement's rows are played, but earlier ones have already
            // reached `play`: on false the caller must discard what it gathered.
            if (played > kMostRowsPlayed) {
                error = "the sequence of " + Quoted(song.machines[machine].name) + " plays more than " +
                        std::to_string(kMostRowsPlayed) + " pattern rows";
                return false;
            }
            for (uint64_t tick = start; tick < end; ++tick)
                play(static_cast<uint32_t>(tick), *placements[i].pattern, static_cast<size_t>(tick - start));
        }
    }
    return true;
}

}  // namespace

// Takes machine 0 as the master. Its saved tempo is the starting point, and the values its
// patterns set are laid over it in tick order.
ReadResult<Song> ReadTempo(const HostSong& song) {
    Song timing;
    std::vector<std::string> notes;
    std::string error;
    // Captures by reference, so it returns the error and notes as they stand when it is called.
    auto failed = [&] { return ReadResult<Song>::Failed({"", error}, notes); };
    const std::string beatsRange = std::to_string(kMinBeatsPerMinute) + " to " + std::to_string(kMaxBeatsPerMinute);
    const std::string ticksRange = std::to_string(kMinTicksPerBeat) + " to " + std::to_string(kMaxTicksPerBeat);
    const SongMachine& master = song.machines[0];
    int bpm = host::IndexOf(master.globals, "BPM"), tpb = host::IndexOf(master.globals, "TPB");
    if (bpm < 0 || tpb < 0) {
        error = "the master's parameters have no BPM and TPB: the song's tempo is unknown";
        return failed();
    }
    timing.tempo = {master.savedGlobals[bpm], master.savedGlobals[tpb]};
    // Unlike a bad value in a pattern, a bad saved tempo is fatal: there is no earlier tempo to
    // fall back on.
    if (!InRange(timing.tempo)) {
        error = "the master's saved tempo, " + std::to_string(timing.tempo.beatsPerMinute) + " BPM and " +
                std::to_string(timing.tempo.ticksPerBeat) + " ticks per beat, is outside " + beatsRange +
                " BPM and " + ticksRange;
        return failed();
    }
    // Tick by tick, the BPM and TPB the master's patterns set; a later track's cell holds.
    std::map<uint32_t, std::pair<int32_t, int32_t>> changes;
    // Tracks are walked one after another, so ticks do not arrive in order. The map sorts them and
    // brings together what several tracks set at one tick.
    bool walked = ForEachRowPlayed(song, 0, notes, error, [&](uint32_t tick, const Pattern& pattern, size_t row) {
        const int32_t* cells = &pattern.globalCells[row * master.globals.size()];
        // emplace leaves an entry that is already there, and -1 means not set. If one track sets
        // only BPM 140 at a tick and a later one only TPB 8, the entry becomes 140 and 8.
        auto& change = changes.emplace(tick, std::make_pair(-1, -1)).first->second;
        if (cells[bpm] != master.globals[bpm].noValue) change.first = cells[bpm];
        if (cells[tpb] != master.globals[tpb].noValue) change.second = cells[tpb];
    });
    if (!walked) return failed();
    Tempo tempo = timing.tempo;
    for (const auto& [tick, change] : changes) {
        auto [beats, ticks] = change;
        // BPM and TPB are judged apart, so a bad one is reset to -1 without losing the other.
        if (beats >= 0 && !BeatsPerMinuteInRange(beats)) {
            NoteOnce(notes, "the master's pattern sets " + std::to_string(beats) + " BPM at tick " +
                                std::to_string(tick) + ", outside " + beatsRange + ": ignored");
            beats = -1;
        }
        if (ticks >= 0 && !TicksPerBeatInRange(ticks)) {
            NoteOnce(notes, "the master's pattern sets " + std::to_string(ticks) + " ticks per beat at tick " +
                                std::to_string(tick) + ", outside " + ticksRange + ": ignored");
            ticks = -1;
        }
        // `tempo` carries over from tick to tick, so a change of BPM alone keeps the TPB in force.
        if (beats >= 0) tempo.beatsPerMinute = beats;
        if (ticks >= 0) tempo.ticksPerBeat = ticks;
        // A value at tick 0 replaces the saved tempo instead of adding a change. Later ticks count
        // only if they differ from the tempo in force: after a start at 140 BPM, a cell setting
        // 140 again at tick 32 adds nothing. The map's order keeps tempoChanges ascending.
        if (tick == 0) {
            timing.tempo = tempo;
        } else if (tempo != TempoAt(timing, tick)) {
            timing.tempoChanges.push_back({tick, tempo});
        }
    }
    return ReadResult<Song>::Read(std::move(timing), std::move(notes));
}

// Gives indexes into song.machines in ascending order, so the first is the one ChooseInstance
// takes by default.
std::vector<size_t> GlintwheelInstances(const HostSong& song) {
    std::vector<size_t> instances;
    for (size_t i = 0; i < song.machines.size(); ++i) {
        if (song.machines[i].IsGlintwheel()) instances.push_back(i);
    }
    return instances;
}

ReadResult<size_t> ChooseInstance(const HostSong& song, const std::string& name) {
    std::vector<size_t> instances = GlintwheelInstances(song);
    auto names = [&](const std::vector<size_t>& which) {
        std::string list;
        for (size_t i : which) list += (list.empty() ? "" : ", ") + Quoted(song.machines[i].name);
        return list;
    };
    if (instances.empty()) {
        std::string machines;
        for (const SongMachine& held : song.machines) {
            // Hidden machines are left out of the list in the message.
            if (held.Hidden()) continue;
            machines += (machines.empty() ? "" : ", ") + Quoted(held.name) +
                        (held.type == kMasterType ? " (master)" : " (library " + Quoted(held.library) + ")");
        }
        return ReadResult<size_t>::Failed({"", "the song holds no Glintwheel machine; its machines are " + machines});
    }
    // With no name given, the first instance plays. If there are more, a note names the rest so
    // that the choice can be seen and changed.
    if (name.empty()) {
        if (instances.size() == 1) return ReadResult<size_t>::Read(instances[0]);
        return ReadResult<size_t>::Read(
            instances[0], {"playing " + Quoted(song.machines[instances[0]].name) +
                           "; the song's other Glintwheels are " +
                           names(std::vector<size_t>(instances.begin() + 1, instances.end())) +
                           " (choose one with --machine NAME)"});
    }
    for (size_t i : instances) {
        // The name matches either as the song's raw bytes or as those bytes turned from
        // Windows-1252 into UTF-8, so a name with accents can be given in either form. The first
        // match wins.
        const std::string& own = song.machines[i].name;
        if (own == name || Utf8FromWindows1252(own) == name) return ReadResult<size_t>::Read(i);
    }
    return ReadResult<size_t>::Failed(
        {"", "the song has no Glintwheel named " + Quoted(name) + "; its Glintwheels are " + names(instances)});
}

// `machine` must be a valid index into song.machines. Pattern cells are written first, and saved
// values then fill only what is still empty in the first row.
ReadResult<Song> PartOf(const HostSong& song, size_t machine, const std::vector<SongColumn>& columns) {
    Song part;
    std::vector<std::string> notes;
    std::string error;
    auto failed = [&] { return ReadResult<Song>::Failed({"", error}, notes); };
    if (song.songEnd == 0) {
        error = "the song ends at tick 0: it has no tick to play";
        return failed();
    }
    // Refused before the rows are allocated, since there is one for every tick up to songEnd.
    if (song.songEnd > kMostTicks) {
        error = "the song ends at tick " + std::to_string(song.songEnd) + ", past the " +
                std::to_string(kMostTicks) + " ticks the player plays";
        return failed();
    }
    ReadResult<Song> timing = ReadTempo(song);
    // Taken over before the check, so that a failed read still carries the notes made on the way.
    notes = timing.notes;
    if (!timing.Ok()) return {std::nullopt, timing.errors, notes};
    // Replaces the whole of `part`, so the rows and the loop must be filled in after it.
    part = std::move(*timing.value);

    const SongMachine& instance = song.machines[machine];
    // The song's parameters onto the machine's columns, by name.
    std::vector<int> columnOf;
    for (const Parameter& parameter : instance.globals) {
        // One entry per song parameter, -1 where no column has its name: parameters A, B, C
        // against columns C, A give 1, -1, 0.
        columnOf.push_back(host::IndexOf(columns, parameter.name));
        if (columnOf.back() < 0)
            NoteOnce(notes, "the song's parameter " + Quoted(parameter.name) + " of " + Quoted(instance.name) +
                                     " is not one of the machine's: dropped");
    }
    if (!instance.trackParameters.empty())
        NoteOnce(notes, "the song gives " + Quoted(instance.name) +
                                 " track parameters, which the machine does not have: dropped");
    // A value the player's format cannot hold is dropped, noted once per parameter.
    std::vector<bool> noted(instance.globals.size());
    constexpr int64_t kSaved = -1;  // a tick for the value saved with the song
    // Call it only for a parameter that has a column, as it indexes `columns` without checking for
    // -1. A parameter's first dropped value is the one its note shows.
    auto accept = [&](size_t parameter, int32_t value, int64_t tick) {
        const SongColumn& column = columns[columnOf[parameter]];
        if (value >= 0 && value <= column.Highest()) return true;
        std::string where = tick == kSaved ? "saved with the song" : "at tick " + std::to_string(tick);
        if (!noted[parameter])
            notes.push_back(Quoted(instance.name) + "'s " + column.name + " value " + HexValue(value) + " " + where +
                                 " is above its maximum " + HexValue(column.Highest()) + ": dropped");
        noted[parameter] = true;
        return false;
    };

    std::vector<SongRow>& rows = part.rows;
    rows.assign(song.songEnd, SongRow(columns.size()));
    const size_t globals = instance.globals.size();
    bool walked = ForEachRowPlayed(song, machine, notes, error, [&](uint32_t tick, const Pattern& pattern, size_t row) {
        const int32_t* cells = &pattern.globalCells[row * globals];
        for (size_t g = 0; g < globals; ++g) {
            // Compared with the song's own no-value mark, as the cells were read by the song's
            // description of the machine, not by the player's columns.
            if (columnOf[g] < 0 || cells[g] == instance.globals[g].noValue) continue;
            // At one tick a later track overwrites an earlier one, but only in the cells it sets.
            if (accept(g, cells[g], tick)) rows[tick][columnOf[g]] = cells[g];
        }
    });
    if (!walked) return failed();
    // The saved values before the first tick, switches excepted: a switch
    // holds no state to restore.
    for (size_t g = 0; g < globals; ++g) {
        // Row 0 exists because a song ending at tick 0 was refused above. A value a pattern sets
        // at tick 0 wins over the saved one: with 0x20 in the pattern and 0x40 saved, 0x20 stays.
        int32_t saved = instance.savedGlobals[g];
        if (columnOf[g] < 0 || instance.globals[g].type == kSwitchType || saved == instance.globals[g].noValue ||
            rows[0][columnOf[g]])
            continue;
        if (accept(g, saved, kSaved)) rows[0][columnOf[g]] = saved;
    }

    // A loop running past the song is cut to its end: 64 to 256 in a song of 128 ticks becomes 64
    // to 128. One from 128 to 256 would hold no tick, so the part's loop fields are left as they
    // were and a note says so.
    uint32_t loopEnd = std::min(song.loopEnd, song.songEnd);
    if (song.loopStart < loopEnd) {
        part.loopStart = song.loopStart;
        part.loopEnd = loopEnd;
    } else {
        notes.push_back("the song's loop, ticks " + std::to_string(song.loopStart) + " to " +
                             std::to_string(song.loopEnd) + ", holds no tick of the song: it repeats whole");
    }
    return ReadResult<Song>::Read(std::move(part), std::move(notes));
}

}  // namespace player::hostsong
