// The --audio sound's features, read from its file and analysed before
// anything plays, and the reaction the --react and --react-file rules make of
// them. Every run that ticks plays its rows through `reaction`.
#pragma once

#include <optional>

#include "player/Options.h"
#include "player/host/HostAbi.h"
#include "player/react/Reaction.h"
#include "player/report/Report.h"
#include "player/sound/SoundAnalysis.h"

namespace player {

struct SoundReaction {
    SoundReaction() = default;
    // The ticks point into the analysis and the reaction: the whole stays where it is made.
    SoundReaction(const SoundReaction&) = delete;
    SoundReaction& operator=(const SoundReaction&) = delete;

    std::optional<sound::SoundAnalysis> analysis;  // none without --audio
    react::Reaction reaction;  // without rules it gives the song's rows as they are
};

// Checks the rules (each bad one reported on a line of its own: BadCommandLine),
// then reads and analyses the sound (one that cannot be read, or whose
// features do not fit in memory: Failure).
ExitCode LoadSoundReaction(const Options& options, const host::MachineDescription& description,
                           SoundReaction& loaded);

}  // namespace player
