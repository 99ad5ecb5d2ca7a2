// A host song as the player plays it: the rows one instance of this machine
// receives from tick 0 to the song's end, at the master's tempo, with the
// song's loop (docs/song-format.md, "Songs saved by the host").
#pragma once

#include <string>
#include <vector>

#include "player/hostsong/HostSong.h"
#include "player/song/Song.h"

namespace player::hostsong {

// The most ticks a song may last for the player: days of music at any tempo.
constexpr uint32_t kMostTicks = 1u << 20;

// The song's tempo, tick by tick: the master's saved tempo, changed where
// the master's patterns change it. `timing` gets the tempo and the tempo
// changes, no rows. False, with `error`, if the saved tempo is unplayable.
bool ReadTempo(const HostSong& song, Song& timing, std::vector<std::string>& notes, std::string& error);

// The song's instances of this machine, by machine index, in song order.
std::vector<size_t> GlintwheelInstances(const HostSong& song);

// The instance named `name` (the file's bytes or their UTF-8 text), or the
// first if `name` is empty; false, with `error` naming the song's machines or
// instances, if there is none. A note names the instances not chosen.
bool ChooseInstance(const HostSong& song, const std::string& name, size_t& machine,
                    std::vector<std::string>& notes, std::string& error);

struct HostPart {
    Song song;
    std::vector<std::string> notes;
    std::string error;
    bool Ok() const { return error.empty(); }
};

// Machine `machine`'s part as a song of `columns`, the parameters of this
// machine as it describes itself; the song's parameters are matched to them
// by name.
HostPart PartOf(const HostSong& song, size_t machine, const std::vector<SongColumn>& columns);

}  // namespace player::hostsong
