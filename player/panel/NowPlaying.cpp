/*
 * Formats the window title and position text from a NowPlaying and, for the position, a
 * PlayPosition. A null song selects separate wording, and the song is read only after that check.
 */
#include "player/panel/NowPlaying.h"

#include <cstdio>

#include "player/report/Report.h"

namespace player {
namespace {

std::string FileNameOf(const std::string& path) {
    // The colon covers a drive without a slash: "C:demo.song" gives "demo.song".
    size_t slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string PlayingTitle(const NowPlaying& playing) {
    std::string song = playing.song ? FileNameOf(playing.songFile) : "no song";
    return song + ", " + playing.instance + " - " + kProgramName;
}

std::string PositionText(const NowPlaying& playing, const PlayPosition& position) {
    char text[128];
    if (!playing.song) {
        std::snprintf(text, sizeof text, "tick %llu, %.1f s, no song to loop",
                      static_cast<unsigned long long>(position.ticks), position.ticks * playing.tickSeconds);
        return text;
    }
    const Song& song = *playing.song;
    std::snprintf(text, sizeof text, "tick %zu of %zu, %.1f s of %.1f s, loops from tick %zu", position.row,
                  LoopEnd(song), SecondsBefore(song, position.row), SongSeconds(song), song.loopStart);
    return text;
}

std::string LongestPositionText(const NowPlaying& playing) {
    // Eight digits of ticks stand in for a longest text, as ticks without a song have no last row.
    if (!playing.song) return PositionText(playing, {99999999, 0});
    return PositionText(playing, {0, LoopEnd(*playing.song) - 1});
}

}  // namespace player
