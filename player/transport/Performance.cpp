/*
 * Lays waiting changes over a song row, empties cells that deliver nothing and records the rest as
 * in force. Its vectors share one index, the parameter's place in the description.
 */
#include "player/transport/Performance.h"

namespace player {

Performance::Performance(const host::MachineDescription& description)
    : waiting_(description.numGlobalParameters) {
    for (const host::Parameter& parameter : host::ParametersOf(description)) {
        inForce_.push_back(parameter.IsSwitch() ? 0 : parameter.defaultValue);
        lastsOneTick_.push_back(parameter.IsSwitch());
        noValues_.push_back(parameter.noValue);
    }
}

void Performance::Change(int index, int32_t value) { waiting_[index] = value; }

std::vector<int32_t> Performance::ValuesInForce() const {
    std::vector<int32_t> values = inForce_;
    for (size_t i = 0; i < values.size(); ++i)
        if (waiting_[i]) values[i] = *waiting_[i];
    return values;
}

void Performance::Deliver(SongRow& row, bool handChanges) {
    for (size_t i = 0; i < row.size(); ++i) {
        // When handChanges is false the waiting changes stay queued for a later tick.
        if (handChanges && waiting_[i]) row[i] = waiting_[i];
        if (handChanges) waiting_[i].reset();
        // Checked after the overlay, so a waiting change equal to the no-value mark also empties
        // the song's cell, and a non-switch keeps its earlier value in force.
        if (row[i] == noValues_[i]) row[i].reset();
        if (row[i])
            inForce_[i] = *row[i];
        else if (lastsOneTick_[i])
            inForce_[i] = 0;
    }
}

void Performance::FillInForce(SongRow& row) const {
    for (size_t i = 0; i < row.size(); ++i)
        if (!lastsOneTick_[i]) row[i] = inForce_[i];
}

}  // namespace player
