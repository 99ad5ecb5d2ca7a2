#include <cstdio>

#include "player/run/FromOptions.h"
#include "player/run/Outputs.h"
#include "player/run/Runs.h"
#include "player/song/SongWriter.h"
#include "player/transport/Performance.h"
#include "player/transport/Transport.h"

namespace player {

ExitCode RunBake(const Options& options, const host::MachineDescription& description, const Song& song,
                 const std::vector<ParameterValue>& firstValues, SoundReaction& listening) {
    const bool withSong = !song.rows.empty();
    std::vector<std::string> comments = {"baked from " + (withSong ? options.songPath : "ticks without a song") +
                                         " reacting to " + options.audioName};
    for (const std::string& rule : options.reactRules) comments.push_back("--react " + rule);
    for (const std::string& file : options.reactFiles) comments.push_back("--react-file " + file);
    TickSchedule schedule = ScheduleFor(options, song);
    SongWriter writer(SongColumnsOf(description));
    std::string error;
    if (!writer.Open(options.bakePath, WriteRulesFor(options), schedule.Next().tempo, comments, error))
        return Fail(error);
    // The --set values reach the first tick as they do in play.
    Performance firstTick(description);
    for (const ParameterValue& value : firstValues) firstTick.Change(value.index, value.value);
    TickSinks sinks;
    sinks.bake = &writer;
    TickPipeline pipeline(&song, description.numGlobalParameters, &*listening.analysis, listening.reaction, firstTick,
                          schedule.ReactionTempo(), sinks);
    Transport ticks(schedule, pipeline);
    if (!ticks.PlayBefore(listening.analysis->Seconds())) return Fail(pipeline.Error());
    if (!writer.Close(error)) return Fail(error);
    std::printf("wrote %zu rows to %s\n", writer.RowsWritten(), options.bakePath.c_str());
    return ExitCode::Done;
}

}  // namespace player
