// What the player does once its command line is read: main picks one of
// these runs, and each says how it ended as the exit code.
#pragma once

#include <vector>

#include "player/Options.h"
#include "player/host/MachineHost.h"
#include "player/report/Report.h"
#include "player/run/SoundReaction.h"
#include "player/song/Song.h"

namespace player {

// --list: what the host's song holds, on stdout.
ExitCode RunList(const Options& options, const host::MachineDescription& description);

// --convert: the song's part in the player's own format.
ExitCode RunConvert(const Options& options, const host::MachineDescription& description, const Song& song);

// --render: the song's frames in song time, drawn by the machine's display.
ExitCode RunRender(const Options& options, const host::MachineLibrary& library, const Song& song,
                   const std::vector<ParameterValue>& firstValues, SoundReaction& listening);

// --bake: the song (or ticks every --tick-ms) played against the sound, one
// row a tick up to its end, written with the reaction's values in its cells.
ExitCode RunBake(const Options& options, const host::MachineDescription& description, const Song& song,
                 const std::vector<ParameterValue>& firstValues, SoundReaction& listening);

// Everything else: the song (or ticks without one) played in real time, with
// the player's window, the display and what the frames are for.
ExitCode RunPlay(const Options& options, const host::MachineLibrary& library, const Song& song,
                 const std::vector<ParameterValue>& firstValues, SoundReaction& listening);

}  // namespace player
