// A song file of either kind: the player's own text format, or a song saved
// by the host, known by its "Buzz" mark whatever its name.
#pragma once

#include <optional>
#include <string>

#include "player/host/HostAbi.h"
#include "player/hostsong/HostSong.h"
#include "player/report/ReadResult.h"
#include "player/song/Song.h"

namespace player::hostsong {

// The song in `path`; of a host song, the part of the instance of this
// machine named `machineName` (the first if empty), with notes of what was
// skipped or assumed. Every error's place starts with the path.
ReadResult<Song> LoadSongFile(const std::string& path, const std::string& machineName,
                              const host::MachineDescription& description);

// Why `path` cannot be read as a song, if it cannot: a folder, or a file
// that does not exist or cannot be opened.
std::optional<ReadError> UnreadableSong(const std::string& path);

// True if `path` can be opened and starts with the host's mark.
bool IsHostSongFile(const std::string& path);

// Reads the host song in `path`; every error's place starts with the path.
ReadResult<HostSong> LoadHostSong(const std::string& path, const host::MachineDescription& description);

}  // namespace player::hostsong
