/*
 * Translates the command line into the song, schedule and settings that the runs hand to the
 * player's parts. SongToPlay comes first, as the other functions take the song it gives, where one
 * without rows means steady ticks. Zero and empty options mean "not asked for" and fall back to
 * the song's own values or switch a feature off.
 */
#include "player/run/FromOptions.h"

#include <algorithm>

#include "common/FramePeriod.h"

#include "player/hostsong/SongFile.h"
#include "player/report/Report.h"
#include "player/run/Outputs.h"

namespace player {

std::optional<Song> SongToPlay(const Options& options, const host::MachineDescription& description) {
    ReadResult<Song> load = hostsong::LoadSongFile(options.songPath, options.machineName, description);
    for (const std::string& note : load.notes) ReportNote(note);
    ReportReadErrors(load.errors);
    // A failed load returns its empty value here, so the tempo below is read only from a song that
    // was loaded.
    if (!load.Ok() || options.sceneSeconds == 0) return std::move(load.value);
    double rowsPerScene = options.sceneSeconds / TickSeconds(load.value->tempo);
    // Rounded to the nearest row: 2 seconds a scene at ticks of 0.12 seconds is 16.67 rows, so 17.
    return SceneTour(*load.value, static_cast<size_t>(rowsPerScene + 0.5));
}

TickSchedule ScheduleFor(const Options& options, const Song& song, bool reacting) {
    // Steady ticks are written at the tempo nearest them, as a recording gives it.
    TickSchedule schedule = song.rows.empty() ? TickSchedule(options.tickMs, NearestTempo(options.tickMs / 1000.0))
                                              : TickSchedule(song);
    // The frames show the reaction at each one's moment, whatever the song's tick.
    int reactionMs = options.bakePath.empty() ? static_cast<int>(kFramePeriodMs) : options.bakeTickMs;
    // A bake without a bake tick has 0 here and gets no reaction ticks besides the schedule's own.
    if (reacting && reactionMs > 0) schedule.ReactEvery(NearestTempo(reactionMs / 1000.0));
    return schedule;
}

FrameWatchSettings FrameWatchSettingsFor(const Options& options, const Song& song) {
    FrameWatchSettings settings;
    settings.frameLimit = options.frameLimit;
    settings.captureDir = options.captureDir;
    settings.captureEvery = options.captureEvery;
    settings.contactSheetPath = options.contactSheetPath;
    settings.sheetPicks = SheetPicks(song);
    settings.writeRules = WriteRulesFor(options);
    // Each of these turns the progress on by itself; a plain play has none.
    settings.showProgress = options.frameLimit > 0 || !options.captureDir.empty() ||
                            !options.contactSheetPath.empty() || options.showStats;
    return settings;
}

RenderSettings RenderSettingsFor(const Options& options, const Song& song) {
    double seconds = options.renderSeconds > 0 ? options.renderSeconds : SongSeconds(song);
    // The cap applies to an explicit length as well as to the song's own: a song of 200 seconds
    // with a cap of 60 renders 60. It never lengthens a render.
    if (options.renderMaxSeconds > 0) seconds = std::min(seconds, options.renderMaxSeconds);
    RenderSettings settings;
    // FramesFor rounds up, so a last part of a frame period still gets its frame.
    settings.frames = FramesFor(seconds);
    settings.width = options.videoWidth;
    settings.height = options.videoHeight;
    settings.target = options.renderTarget;
    settings.writeRules = WriteRulesFor(options);
    settings.yuv420 = options.renderYuv420;
    settings.showStats = options.showStats;
    return settings;
}

}  // namespace player
