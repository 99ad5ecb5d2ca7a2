// The --audio sound, read and analysed before anything plays, and the
// reaction the --react and --react-file rules make of it. Every run that
// ticks plays its rows through `reaction`.
#pragma once

#include <optional>

#include "player/Options.h"
#include "player/host/HostAbi.h"
#include "player/react/Reaction.h"
#include "player/report/Report.h"
#include "player/sound/Sound.h"
#include "player/sound/SoundAnalysis.h"

namespace player {

struct SoundReaction {
    SoundReaction() = default;
    // The reaction points into the analysis: the whole stays where it is made.
    SoundReaction(const SoundReaction&) = delete;
    SoundReaction& operator=(const SoundReaction&) = delete;

    std::optional<sound::Sound> sound;  // none without --audio
    std::optional<sound::SoundAnalysis> analysis;
    react::Reaction reaction;  // without rules it gives the song's rows as they are
};

// Checks the rules (each bad one reported on a line of its own: BadCommandLine),
// then reads and analyses the sound (one that cannot be read: Failure).
ExitCode LoadSoundReaction(const Options& options, const host::MachineDescription& description,
                           SoundReaction& loaded);

}  // namespace player
