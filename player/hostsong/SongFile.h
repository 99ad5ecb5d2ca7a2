// A song file of either kind: the player's own text format, or a song saved
// by the host, known by its "Buzz" mark whatever its name.
#pragma once

#include <string>
#include <vector>

#include "player/host/HostAbi.h"
#include "player/hostsong/HostSong.h"
#include "player/song/Song.h"

namespace player::hostsong {

struct SongFileLoad {
    Song song;
    std::vector<std::string> notes;   // what was skipped or assumed, for a host song
    std::vector<std::string> errors;  // each starts with the file's path
    bool Ok() const { return errors.empty(); }
};

// The song in `path`; of a host song, the part of the instance of this
// machine named `machineName` (the first if empty).
SongFileLoad LoadSongFile(const std::string& path, const std::string& machineName,
                          const host::MachineDescription& description);

// True if `path` can be opened and starts with the host's mark.
bool IsHostSongFile(const std::string& path);

// Reads the host song in `path`; errors start with the path.
HostSongRead LoadHostSong(const std::string& path, const host::MachineDescription& description);

}  // namespace player::hostsong
