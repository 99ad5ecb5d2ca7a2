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
// the master's patterns change it: a song of the tempo and the tempo
// changes, no rows; an error if the saved tempo is unplayable.
ReadResult<Song> ReadTempo(const HostSong& song);

// The song's instances of this machine, by machine index, in song order.
std::vector<size_t> GlintwheelInstances(const HostSong& song);

// The machine index of the instance named `name` (the file's bytes or their
// UTF-8 text), or of the first if `name` is empty; an error naming the song's
// machines or instances if there is none. A note names the instances not chosen.
ReadResult<size_t> ChooseInstance(const HostSong& song, const std::string& name);

// Machine `machine`'s part as a song of `columns`, the parameters of this
// machine as it describes itself; the song's parameters are matched to them
// by name. Its errors say no place: the whole song is at fault.
ReadResult<Song> PartOf(const HostSong& song, size_t machine, const std::vector<SongColumn>& columns);

}  // namespace player::hostsong
