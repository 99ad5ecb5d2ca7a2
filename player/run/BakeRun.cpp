/*
 * Writes a song file of what the reaction rules make of an analysed sound, merged with the rows of
 * a song if there is one. RunBake refuses a bake tick too long for the song, then opens the
 * writer, since the pipeline is handed it, and only then lets the Transport drive the schedule's
 * ticks through the pipeline. The writer is closed before success is printed, so that a failure at
 * the close is reported instead.
 */
#include <algorithm>
#include <cstdio>

#include "player/run/FromOptions.h"
#include "player/run/Outputs.h"
#include "player/run/Runs.h"
#include "player/song/SongWriter.h"
#include "player/transport/TickExchange.h"
#include "player/transport/Transport.h"

namespace player {
namespace {

// The shortest tick of the song, at any of its tempos.
double ShortestTick(const Song& song) {
    // The opening tempo counts too, so a song without tempo changes gives its one tick length.
    double shortest = TickSeconds(song.tempo);
    for (const TempoChange& change : song.tempoChanges) shortest = std::min(shortest, TickSeconds(change.tempo));
    return shortest;
}

// What the baked file says it holds: what was played against what, and on which ticks.
std::vector<std::string> BakeComments(const Options& options, bool withSong) {
    std::vector<std::string> comments = {"baked from " + (withSong ? options.songPath : "ticks without a song") +
                                         " reacting to " + options.audioName};
    // Zero means no bake tick was asked for: the rows then fall on the song's ticks, or on the
    // steady ones without a song.
    if (options.bakeTickMs > 0) {
        std::string tick = std::to_string(options.bakeTickMs);
        comments.push_back("a row every " + tick + " ms (--bake-tick " + tick + "): the rules' values at its moment, " +
                           (withSong ? "with the song's rows since the row before" : "nothing else"));
    } else {
        comments.push_back(withSong ? "a row on each of the song's ticks, with the rules' values at its moment"
                                    : "a row every " + std::to_string(options.tickMs) + " ms (--tick-ms)");
    }
    for (const std::string& rule : options.reactRules) comments.push_back("--react " + rule);
    for (const std::string& file : options.reactFiles) comments.push_back("--react-file " + file);
    return comments;
}

}  // namespace

// `listening.analysis` must be set: it feeds the pipeline and gives the length of the bake.
ExitCode RunBake(const Options& options, const host::MachineDescription& description, const Song& song,
                 const std::vector<ParameterValue>& firstValues, SoundReaction& listening) {
    // A song without rows stands for no song at all.
    const bool withSong = !song.rows.empty();
    // A row of the bake holds one of the song's at most.
    if (withSong && options.bakeTickMs / 1000.0 > ShortestTick(song) + kSameMoment) {
        // With song ticks of 20 ms, a bake tick of 50 ms would have to hold two or three song rows
        // in one; one of exactly 20 ms passes. The tick is rounded to whole milliseconds for the
        // message only, 20.8 showing as 21.
        return Fail("--bake-tick " + std::to_string(options.bakeTickMs) + ": the song has shorter ticks, of " +
                        std::to_string(static_cast<int>(ShortestTick(song) * 1000 + 0.5)) +
                        " ms, and each of its rows needs a row of the bake",
                    ExitCode::BadCommandLine);
    }
    // With a bake path set, ScheduleFor takes the reaction's tick from bakeTickMs, and at 0 adds
    // none, which leaves ReactionTempo empty below.
    TickSchedule schedule = ScheduleFor(options, song, true);
    SongWriter writer(host::ParametersOf(description));
    std::string error;
    // The tempo the file opens with: the reaction's where it has its own ticks, otherwise that of
    // the schedule's next tick, read before any is played.
    const Tempo firstRows = schedule.ReactionTempo() ? *schedule.ReactionTempo() : schedule.Next().tempo;
    if (!writer.Open(options.bakePath, WriteRulesFor(options), firstRows, BakeComments(options, withSong), error))
        return Fail(error);
    // The --set values reach the first tick as they do in play.
    TickExchange firstTick(description);
    for (const ParameterValue& value : firstValues) firstTick.Change(value.index, value.value);
    TickPipeline pipeline(&song, description.numGlobalParameters, &*listening.analysis, listening.reaction, firstTick,
                          schedule.ReactionTempo(), {nullptr, &writer});
    Transport ticks(schedule, pipeline);
    // The limit is the sound's length, not the song's. When playing stops early, the reason is in
    // the pipeline.
    if (!ticks.PlayBefore(listening.analysis->Seconds())) return Fail(pipeline.Error());
    if (!writer.Close(error)) return Fail(error);
    std::printf("wrote %zu rows to %s\n", writer.RowsWritten(), options.bakePath.c_str());
    return ExitCode::Done;
}

}  // namespace player
