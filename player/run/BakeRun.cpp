#include <cstdio>

#include "player/panel/Performance.h"
#include "player/run/Outputs.h"
#include "player/run/Runs.h"
#include "player/song/SongPlayer.h"
#include "player/song/SongWriter.h"

namespace player {

ExitCode RunBake(const Options& options, const host::MachineDescription& description, const Song& song,
                 const std::vector<ParameterValue>& firstValues, SoundReaction& listening) {
    const bool withSong = !song.rows.empty();
    const Tempo steady = NearestTempo(options.tickMs / 1000.0);  // as a recording gives it
    std::vector<std::string> comments = {"baked from " + (withSong ? options.songPath : "ticks without a song") +
                                         " reacting to " + options.audioName};
    for (const std::string& rule : options.reactRules) comments.push_back("--react " + rule);
    for (const std::string& file : options.reactFiles) comments.push_back("--react-file " + file);
    SongWriter writer(SongColumnsOf(description));
    std::string error;
    if (!writer.Open(options.bakePath, WriteRulesFor(options), withSong ? TempoAt(song, 0) : steady, comments, error))
        return Fail(error);
    // The --set values reach the first tick as they do in play.
    Performance firstTick(PanelRowsOf(description));
    for (const ParameterValue& value : firstValues) firstTick.Change(value.index, value.value);
    size_t row = 0;
    // A tick starting within a nanosecond of the end (sums of decimal fractions) is past it.
    for (double seconds = 0; seconds < listening.analysis->Seconds() - 1e-9;) {
        Tempo tempo = withSong ? TempoAt(song, row) : steady;
        double tickSeconds = withSong ? TickSeconds(tempo) : options.tickMs / 1000.0;
        writer.ChangeTempo(tempo);
        SongRow songRow = withSong ? song.rows[row] : SongRow();
        SongRow played = firstTick.NextTick(listening.reaction.React(songRow, tickSeconds));
        if (!writer.WriteRow(played, error)) return Fail(error);
        seconds += tickSeconds;
        if (withSong) row = RowAfter(song, row);
    }
    if (!writer.Close(error)) return Fail(error);
    std::printf("wrote %zu rows to %s\n", writer.RowsWritten(), options.bakePath.c_str());
    return ExitCode::Done;
}

}  // namespace player
