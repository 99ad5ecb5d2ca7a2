#include "player/transport/TickPipeline.h"

#include <algorithm>

#include "player/stats/Stopwatch.h"

namespace player {

void WriteRow(host::HostedMachine& machine, const SongRow& row) {
    machine.ClearParameters();
    for (size_t i = 0; i < row.size(); ++i) {
        if (row[i]) machine.SetParameter(static_cast<int>(i), *row[i]);
    }
}

TickPipeline::TickPipeline(const Song* song, size_t columns, const sound::SoundAnalysis* analysis,
                           react::Reaction& reaction, Performance& hands, std::optional<Tempo> rowTempo,
                           TickSinks sinks)
    : song_(song && !song->rows.empty() ? song : nullptr),
      analysis_(analysis),
      reaction_(reaction),
      hands_(hands),
      rowTempo_(rowTempo),
      sinks_(sinks),
      row_(columns),
      written_(columns) {}

bool TickPipeline::Play(const Tick& tick, double now) {
    std::fill(row_.begin(), row_.end(), std::nullopt);
    if (song_ && tick.row != kNoRow) {
        const SongRow& songRow = song_->rows[tick.row];
        std::copy_n(songRow.begin(), std::min(songRow.size(), row_.size()), row_.begin());
    }
    std::optional<sound::SoundFeatures> features;
    if (analysis_ && tick.reacts) {
        features = analysis_->Between(lastReaction_, tick.due);
        lastReaction_ = tick.due;
    }
    reaction_.Apply(features ? &*features : nullptr, row_);
    hands_.Deliver(row_, tick.songTick);

    if (sinks_.machine) {
        WriteRow(*sinks_.machine, row_);
        Stopwatch ticking;
        sinks_.machine->Tick();
        if (sinks_.tickTimes) sinks_.tickTimes->Add(ticking.Seconds() * 1000);
    }
    WriteRows(tick);
    if (sinks_.tickLog) sinks_.tickLog->Write(tick.number, tick.due, now);
    if (sinks_.meters && features) sinks_.meters->Publish(*features);
    if (tick.songTick && sinks_.songTicksPlayed) ++*sinks_.songTicksPlayed;
    if (tick.row != kNoRow && sinks_.rowPlayed) *sinks_.rowPlayed = tick.row;
    return error_.empty();
}

void TickPipeline::WriteRows(const Tick& tick) {
    if (!sinks_.take && !sinks_.bake) return;
    for (size_t i = 0; i < row_.size(); ++i)
        if (row_[i]) written_[i] = row_[i];
    // With the reaction's own ticks a row is written on each of them, holding the song's ticks since the one before.
    if (rowTempo_ && !tick.reacts) return;
    const Tempo tempo = rowTempo_ ? *rowTempo_ : tick.tempo;
    if (sinks_.take) sinks_.take->Write(written_, tempo);
    if (sinks_.bake && error_.empty()) {
        sinks_.bake->ChangeTempo(tempo);
        sinks_.bake->WriteRow(written_, error_);
    }
    std::fill(written_.begin(), written_.end(), std::nullopt);
}

}  // namespace player
