// What the command line asks of each part of the player, in that part's own
// settings: the parts themselves know nothing of the command line.
#pragma once

#include <optional>

#include "player/FrameWatcher.h"
#include "player/Options.h"
#include "player/host/HostAbi.h"
#include "player/render/Renderer.h"
#include "player/song/Song.h"
#include "player/transport/TickSchedule.h"

namespace player {

// The song that --song names, cut down to a tour of its scenes with
// --scene-seconds; its notes and errors reported. None if it is broken.
std::optional<Song> SongToPlay(const Options& options, const host::MachineDescription& description);

// The run's ticks: the song's rows, or without a song (no rows) a tick every
// --tick-ms; with rules (`reacting`) the reaction's own ticks besides: every
// frame of the display in a play and a render, every --bake-tick in a bake.
TickSchedule ScheduleFor(const Options& options, const Song& song, bool reacting);

// What a play's frames are for: a limit, captured frames, the contact sheet
// of `song`, and the progress when any of them or --stats is asked for.
FrameWatchSettings FrameWatchSettingsFor(const Options& options, const Song& song);

// The render of `song` as it is played: its length, size, target and statistics.
RenderSettings RenderSettingsFor(const Options& options, const Song& song);

}  // namespace player
