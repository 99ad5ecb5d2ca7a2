/*
 * Writes the loaded song out again as a song file, led by comments on where it came from, and
 * prints the row count once the writing has succeeded.
 */
#include <cstdio>

#include "player/run/Outputs.h"
#include "player/run/Runs.h"
#include "player/song/SongWriter.h"

namespace player {

ExitCode RunConvert(const Options& options, const host::MachineDescription& description, const Song& song) {
    std::vector<std::string> comments = {"converted from " + options.songPath};
    if (!options.machineName.empty()) comments.push_back("the part of " + options.machineName);
    // Noted only when the loop is not the whole song. LoopEnd is one past the last repeated row: a
    // start of 16 and an end of 64 read "rows 16 to 63".
    if (song.loopStart > 0 || LoopEnd(song) < song.rows.size())
        comments.push_back("the song repeats rows " + std::to_string(song.loopStart) + " to " +
                           std::to_string(LoopEnd(song) - 1) + " when it loops");
    std::string error;
    if (!WriteSong(options.convertPath, WriteRulesFor(options), song, host::ParametersOf(description), comments, error))
        return Fail(error);
    std::printf("wrote %zu rows to %s\n", song.rows.size(), options.convertPath.c_str());
    return ExitCode::Done;
}

}  // namespace player
