/*
 * Prints what a host song holds to stdout, followed by the song's notes. A helper checks that the
 * file can be read, that it is a host song, that it loads and that a named instance is in it, and
 * hands back the first failure. The run reports that failure and returns BrokenSong with nothing
 * listed.
 */
#include <cstdio>

#include "player/hostsong/HostPart.h"
#include "player/hostsong/HostSongList.h"
#include "player/hostsong/SongFile.h"
#include "player/run/Runs.h"

namespace player {
namespace {

// The host song to list; with --machine, one that has that instance.
ReadResult<hostsong::HostSong> SongToList(const Options& options, const host::MachineDescription& description) {
    const std::string& path = options.songPath;
    using Read = ReadResult<hostsong::HostSong>;
    if (std::optional<ReadError> unreadable = hostsong::UnreadableSong(path)) return Read::Failed(*unreadable);
    if (!hostsong::IsHostSongFile(path))
        return Read::Failed({path, "not a song saved by the host, which is what --list reads"});
    Read read = hostsong::LoadHostSong(path, description);
    if (!read.Ok() || options.machineName.empty()) return read;
    // The index found is not used: choosing only proves that the instance is there, and the
    // listing still gets the whole song.
    ReadResult<size_t> chosen = hostsong::ChooseInstance(*read.value, options.machineName);
    return chosen.Ok() ? read : Read::Failed({path, chosen.errors.front().message});
}

}  // namespace

ExitCode RunList(const Options& options, const host::MachineDescription& description) {
    ReadResult<hostsong::HostSong> read = SongToList(options, description);
    if (!read.Ok()) {
        ReportReadErrors(read.errors);
        return ExitCode::BrokenSong;
    }
    std::fputs(hostsong::ListHostSong(*read.value, options.songPath).c_str(), stdout);
    for (const std::string& note : read.value->notes) std::printf("note: %s\n", note.c_str());
    return ExitCode::Done;
}

}  // namespace player
