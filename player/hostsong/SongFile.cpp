/*
 * Loads a song by what the file starts with, not by its name. One path hands text songs to
 * LoadSong; the other reads the whole host song, picks one machine instance and extracts its part.
 * Each stage returns a result whose errors stop the load, while notes pile up across the host
 * stages.
 */
#include "player/hostsong/SongFile.h"

#include <fstream>

#include "player/hostsong/HostPart.h"
#include "player/report/Report.h"

namespace player::hostsong {
namespace {

// The errors of a read of the file `path`, placed in it.
std::vector<ReadError> InFile(const std::string& path, std::vector<ReadError> errors) {
    // With path "a.song", a place "row 3" becomes "a.song: row 3"; an empty place becomes
    // "a.song". Apply it once per error, or the path appears twice.
    for (ReadError& error : errors) error.where = error.where.empty() ? path : path + ": " + error.where;
    return errors;
}

}  // namespace

std::optional<ReadError> UnreadableSong(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return ReadError{path, "cannot read the song: " + OpenFailureText(path)};
    return std::nullopt;
}

bool IsHostSongFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened also gives false, so LoadSongFile rules that out first;
    // otherwise it would be taken for a text song.
    return file && StartsLikeHostSong(file);
}

ReadResult<HostSong> LoadHostSong(const std::string& path, const host::MachineDescription& description) {
    if (std::optional<ReadError> unreadable = UnreadableSong(path)) return ReadResult<HostSong>::Failed(*unreadable);
    std::ifstream file(path, std::ios::binary);
    ReadResult<HostSong> read = ReadHostSong(file, host::ParametersOf(description));
    read.errors = InFile(path, std::move(read.errors));
    return read;
}

ReadResult<Song> LoadSongFile(const std::string& path, const std::string& machineName,
                              const host::MachineDescription& description) {
    if (std::optional<ReadError> unreadable = UnreadableSong(path)) return ReadResult<Song>::Failed(*unreadable);
    if (!IsHostSongFile(path)) {
        if (!machineName.empty())
            return ReadResult<Song>::Failed(
                {path, "--machine chooses a machine of a song saved by the host; this is not one"});
        return LoadSong(path, host::ParametersOf(description));
    }
    ReadResult<HostSong> read = LoadHostSong(path, description);
    // LoadHostSong has already put the path in these errors.
    if (!read.Ok()) return {std::nullopt, std::move(read.errors), {}};
    const HostSong& song = *read.value;
    ReadResult<size_t> chosen = ChooseInstance(song, machineName);
    std::vector<std::string> notes = song.notes;
    notes.insert(notes.end(), chosen.notes.begin(), chosen.notes.end());
    if (!chosen.Ok()) return {std::nullopt, InFile(path, std::move(chosen.errors)), std::move(notes)};
    ReadResult<Song> part = PartOf(song, *chosen.value, host::ParametersOf(description));
    // Taken from the song, as `machineName` may be empty.
    if (part.Ok()) part.value->instance = song.machines[*chosen.value].name;
    notes.insert(notes.end(), part.notes.begin(), part.notes.end());
    // Replaces the part's own notes, which were appended just above, after the song's and the
    // choice's.
    part.notes = std::move(notes);
    part.errors = InFile(path, std::move(part.errors));
    return part;
}

}  // namespace player::hostsong
