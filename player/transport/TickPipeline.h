// What one tick does, the same in every run: the sound's features read once,
// at the tick's moment, on the reaction's ticks; the rules applied; the
// changes by hand laid over on the song's ticks; then the tick goes to the
// sinks in order: the machine, the take, the bake, the tick log, the meters.
// The take, the tick log and the meters are the TickExchange's: the tick
// leaves what they need there, and the writer thread and the UI thread take
// it. A run chooses its sinks and its clock; the pipeline knows neither. It
// runs on the thread that ticks: the tick thread in a play, the UI thread in
// a render, the main thread in a bake; it allocates nothing and, but for a
// bake's rows, touches no file.
#pragma once

#include <optional>
#include <string>

#include "player/host/MachineHost.h"
#include "player/transport/TickExchange.h"
#include "player/react/Reaction.h"
#include "player/song/Song.h"
#include "player/song/SongWriter.h"
#include "player/sound/SoundAnalysis.h"
#include "player/transport/Tick.h"

namespace player {

// Writes a row into the machine as the host does before a Tick: every
// parameter its no-value mark, then the row's values.
void WriteRow(host::HostedMachine& machine, const SongRow& row);

// What a run's ticks go to besides the exchange, each left out (null) where the run has none.
struct TickSinks {
    host::HostedMachine* machine = nullptr;  // written and ticked, each Tick timed
    SongWriter* bake = nullptr;              // --bake, open
};

class TickPipeline {
public:
    // `song` null or without rows: ticks without a song. `analysis` null: no
    // sound (and no rules). A take and a bake write a row for each tick, or,
    // with `rowTempo` (the reaction's own tempo), one for each of the
    // reaction's ticks, holding what every tick since the one before
    // delivered, at that tempo. Everything given must outlive the pipeline.
    TickPipeline(const Song* song, size_t columns, const sound::SoundAnalysis* analysis, react::Reaction& reaction,
                 TickExchange& exchange, std::optional<Tempo> rowTempo, TickSinks sinks);

    // Plays `tick` at `now` on the run's clock (in a render or a bake, the
    // tick's frame or moment). False once the bake could not be written, the
    // reason in Error().
    bool Play(const Tick& tick, double now);
    const std::string& Error() const { return error_; }

private:
    // Lays what the tick delivered into the row the take and the bake write
    // next; true if this tick writes it.
    bool GatherRow(const Tick& tick);

    const Song* song_;
    const sound::SoundAnalysis* analysis_;
    react::Reaction& reaction_;
    TickExchange& exchange_;
    std::optional<Tempo> rowTempo_;
    TickSinks sinks_;
    double lastReaction_ = -1;  // the moment of the reaction's tick before; below 0 before the first
    SongRow row_;               // the tick's row, made anew in place each tick
    SongRow written_;           // what the ticks since the last row written delivered
    std::string error_;
};

}  // namespace player
