/*
 * Turns a song already read into the text of a listing. ListHostSong writes the timing first, then
 * the machines, then the notes that came with the tempo. The tempo song from ReadTempo is what
 * converts ticks to seconds, so when it fails the end and the loop are given in ticks alone. For
 * an instance of this machine, InstanceLines adds its patterns and sequence tracks, and EventText
 * puts their events into words.
 */
#include "player/hostsong/HostSongList.h"

#include <cstdio>

#include "player/hostsong/HostPart.h"

namespace player::hostsong {
namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

std::string TempoText(const Tempo& tempo) {
    return std::to_string(tempo.beatsPerMinute) + " BPM, " + std::to_string(tempo.ticksPerBeat) + " ticks per beat";
}

std::string KindOf(const SongMachine& machine) {
    if (machine.type == kMasterType) return "master";
    // Whatever is neither master nor generator is called an effect; the reader refuses machine
    // types above kEffectType.
    return std::string(machine.type == kGeneratorType ? "generator" : "effect") + ", library " +
           Quoted(machine.library);
}

std::string EventText(const SongMachine& machine, const SequenceEvent& event) {
    std::string text = std::to_string(event.tick) + " ";
    switch (event.code) {
        case kMuteCode: return text + "mute";
        case kBreakCode: return text + "break";
        case kThruCode: return text + "thru";
    }
    // Codes 3 to 15 are neither one of the three above nor a pattern, so the bare number is shown.
    // Returning here also keeps the unsigned subtraction below from wrapping.
    if (event.code < kFirstPatternCode) return text + "code " + std::to_string(event.code);
    // Code 16 is the machine's first pattern, so code 18 gives index 2. If the machine has only
    // two patterns, the event reads "pattern 2 (missing)" and the vector is not touched.
    size_t pattern = event.code - kFirstPatternCode;
    if (pattern >= machine.patterns.size()) return text + "pattern " + std::to_string(pattern) + " (missing)";
    return text + Quoted(machine.patterns[pattern].name);
}

// The patterns and sequence tracks of an instance, indented under it.
std::string InstanceLines(const HostSong& song, size_t index) {
    const SongMachine& machine = song.machines[index];
    std::string patterns;
    for (const Pattern& pattern : machine.patterns)
        patterns += (patterns.empty() ? " " : ", ") + Quoted(pattern.name) + " (" + std::to_string(pattern.rows) +
                    " rows)";
    std::string lines = "    patterns:" + (patterns.empty() ? std::string(" none") : patterns) + "\n";
    // Gathered before any line is written, because the tracks are numbered only if there are
    // several: "sequence:" for one, "sequence 1:" and "sequence 2:" for two.
    std::vector<const SequenceTrack*> tracks;
    for (const SequenceTrack& track : song.sequence) {
        if (track.machine == index) tracks.push_back(&track);
    }
    if (tracks.empty()) lines += "    sequence: none\n";
    for (size_t t = 0; t < tracks.size(); ++t) {
        std::string events;
        for (const SequenceEvent& event : tracks[t]->events)
            events += (events.empty() ? " " : ", ") + EventText(machine, event);
        lines += "    sequence" + (tracks.size() > 1 ? " " + std::to_string(t + 1) : std::string()) + ":" +
                 (events.empty() ? std::string(" no events") : events) + "\n";
    }
    return lines;
}

}  // namespace

std::string ListHostSong(const HostSong& song, const std::string& fileName) {
    std::string text = fileName + ": saved by " + (song.version.empty() ? "an unknown host" : Quoted(song.version)) +
                       "\n";
    ReadResult<Song> tempo = ReadTempo(song);
    if (tempo.Ok()) {
        const Song& timing = *tempo.value;
        text += "tempo: " + TempoText(timing.tempo) + "\n";
        for (const TempoChange& change : timing.tempoChanges)
            text += "tempo change: tick " + std::to_string(change.row) + ", " +
                    Seconds(SecondsBefore(timing, change.row)) + ": " + TempoText(change.tempo) + "\n";
        text += "song end: tick " + std::to_string(song.songEnd) + ", " +
                Seconds(SecondsBefore(timing, song.songEnd)) + "\n";
        text += "loop: ticks " + std::to_string(song.loopStart) + " to " + std::to_string(song.loopEnd) + ", " +
                Seconds(SecondsBefore(timing, song.loopStart)) + " to " +
                Seconds(SecondsBefore(timing, song.loopEnd)) + "\n";
    } else {
        text += "tempo: unknown (" + tempo.errors.front().message + ")\n";
        text += "song end: tick " + std::to_string(song.songEnd) + "\n";
        text += "loop: ticks " + std::to_string(song.loopStart) + " to " + std::to_string(song.loopEnd) + "\n";
    }
    text += "machines:\n";
    // The index has to count hidden machines too, since InstanceLines compares it with the machine
    // index stored in the sequence tracks.
    for (size_t i = 0; i < song.machines.size(); ++i) {
        const SongMachine& machine = song.machines[i];
        if (machine.Hidden()) {
            text += "  (a machine the host keeps for itself)\n";
            continue;
        }
        text += "  " + Quoted(machine.name) + ": " + KindOf(machine) + "\n";
        if (machine.IsGlintwheel()) text += InstanceLines(song, i);
    }
    for (const std::string& note : tempo.notes) text += "note: " + note + "\n";
    return text;
}

}  // namespace player::hostsong
