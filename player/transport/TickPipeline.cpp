/*
 * Builds each tick's row in `row_`, sends it to the machine, then reports it to the exchange and
 * the bake. `written_` lives longer: GatherRow merges rows into it until one is due to be written,
 * and Play empties it afterwards. The bake's first failure stays in `error_`; from then on Play
 * returns false and writes no more to the bake, but still ticks the machine.
 */
#include "player/transport/TickPipeline.h"

#include <algorithm>

#include "player/stats/Stopwatch.h"
#include "player/stats/TickLog.h"

namespace player {

void WriteRow(host::HostedMachine& machine, const SongRow& row) {
    machine.ClearParameters();
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i]) machine.SetParameter(static_cast<int>(i), *row[i]);
    }
}

TickPipeline::TickPipeline(const Song* song, size_t columns, const sound::SoundAnalysis* analysis,
                           react::Reaction& reaction, TickExchange& exchange, std::optional<Tempo> rowTempo,
                           TickSinks sinks)
    : song_(song && !song->rows.empty() ? song : nullptr),
      analysis_(analysis),
      reaction_(reaction),
      exchange_(exchange),
      rowTempo_(rowTempo),
      sinks_(sinks),
      row_(columns),
      written_(columns) {}

bool TickPipeline::Play(const Tick& tick, double now) {
    std::fill(row_.begin(), row_.end(), std::nullopt);
    if (song_ && tick.row != kNoRow) {
        const SongRow& songRow = song_->rows[tick.row];
        // The song's row and the machine's may differ in width: extra cells are dropped, missing
        // ones stay empty.
        std::copy_n(songRow.begin(), std::min(songRow.size(), row_.size()), row_.begin());
    }
    std::optional<sound::SoundFeatures> features;
    if (analysis_ && tick.reacts) {
        features = analysis_->Between(lastReaction_, tick.due);
        // The next reading starts at the moment this one ended, so a tick that does not react
        // leaves no gap.
        lastReaction_ = tick.due;
    }
    reaction_.Apply(features ? &*features : nullptr, row_);
    exchange_.Deliver(row_, tick.songTick);

    TickDone done;
    done.features = features ? &*features : nullptr;
    done.played = now;
    done.counter = TickLog::Counter();
    if (sinks_.machine) {
        WriteRow(*sinks_.machine, row_);
        Stopwatch ticking;
        sinks_.machine->Tick();
        done.tickMs = ticking.Seconds() * 1000;
    }
    const bool writesRow = GatherRow(tick);
    done.tempo = rowTempo_ ? *rowTempo_ : tick.tempo;
    done.row = writesRow ? &written_ : nullptr;
    exchange_.Played(tick, done);  // the take, the tick log and the meters
    if (writesRow && sinks_.bake && error_.empty()) {
        sinks_.bake->ChangeTempo(done.tempo);
        sinks_.bake->WriteRow(written_, error_);
    }
    // Emptied only now because `done.row` points at it: Played and the bake both read it first.
    if (writesRow) std::fill(written_.begin(), written_.end(), std::nullopt);
    return error_.empty();
}

bool TickPipeline::GatherRow(const Tick& tick) {
    // Within one written row the later tick wins: 5 and then 7 in a column gives 7, while an empty
    // cell leaves the 5.
    for (size_t i = 0; i < row_.size(); ++i)
        if (row_[i]) written_[i] = row_[i];
    // With the reaction's own ticks a row is written on each of them, holding the song's ticks since the one before.
    return !rowTempo_ || tick.reacts;
}

}  // namespace player
