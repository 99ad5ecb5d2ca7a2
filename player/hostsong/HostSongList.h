// What --list prints of a host song: its tempo, end and loop, its machines,
// and the patterns and sequence of each instance of this machine.
#pragma once

#include <string>

#include "player/hostsong/HostSong.h"

namespace player::hostsong {

// Lines of UTF-8 text, each ending in a line feed; `fileName` heads them.
std::string ListHostSong(const HostSong& song, const std::string& fileName);

}  // namespace player::hostsong
