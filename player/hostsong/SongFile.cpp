#include "player/hostsong/SongFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "player/hostsong/HostPart.h"

namespace player::hostsong {

bool IsHostSongFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return file && StartsLikeHostSong(file);
}

HostSongRead LoadHostSong(const std::string& path, const host::MachineDescription& description) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        HostSongRead failed;
        failed.error = path + ": cannot read the song: " + std::strerror(errno);
        return failed;
    }
    HostSongRead read = ReadHostSong(file, LayoutOf(description));
    if (!read.Ok()) read.error = path + ": " + read.error;
    return read;
}

SongFileLoad LoadSongFile(const std::string& path, const std::string& machineName,
                          const host::MachineDescription& description) {
    SongFileLoad load;
    if (!IsHostSongFile(path)) {
        if (!machineName.empty()) {
            load.errors.push_back(path + ": --machine chooses a machine of a song saved by the host; this is not one");
            return load;
        }
        SongParse parse = LoadSong(path, SongColumnsOf(description));
        load.song = std::move(parse.song);
        load.errors = std::move(parse.errors);
        return load;
    }
    HostSongRead read = LoadHostSong(path, description);
    load.notes = read.song.notes;
    size_t machine = 0;
    std::string error = read.error;
    if (error.empty() && ChooseInstance(read.song, machineName, machine, load.notes, error)) {
        HostPart part = PartOf(read.song, machine, SongColumnsOf(description));
        load.song = std::move(part.song);
        load.notes.insert(load.notes.end(), part.notes.begin(), part.notes.end());
        error = part.error;
    }
    if (!error.empty()) load.errors.push_back(read.Ok() ? path + ": " + error : error);
    return load;
}

}  // namespace player::hostsong
