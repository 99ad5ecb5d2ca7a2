#include <cstdio>

#include "player/hostsong/HostSongList.h"
#include "player/hostsong/SongFile.h"
#include "player/run/Runs.h"

namespace player {

ExitCode RunList(const Options& options, const host::MachineDescription& description) {
    const std::string& path = options.songPath;
    ReadResult<hostsong::HostSong> read =
        hostsong::IsHostSongFile(path)
            ? hostsong::LoadHostSong(path, description)
            : ReadResult<hostsong::HostSong>::Failed({path, "not a song saved by the host, which is what --list reads"});
    if (!read.Ok()) {
        ReportReadErrors(read.errors);
        return ExitCode::BrokenSong;
    }
    std::fputs(hostsong::ListHostSong(*read.value, path).c_str(), stdout);
    for (const std::string& note : read.value->notes) std::printf("note: %s\n", note.c_str());
    return ExitCode::Done;
}

}  // namespace player
