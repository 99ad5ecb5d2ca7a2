// The changes by hand and the values in force. The panel queues values for
// the next song tick; that tick lays them over the song's row before it is
// written into the machine, so the machine gets them as the host delivers a
// value: once, every other cell empty, to be latched like a pattern's. The
// panel reads back the values in force to show them. Not synchronised: the
// tick thread and the UI thread reach it through TickExchange, under its lock.
#pragma once

#include <cstdint>
#include <vector>

#include "player/host/Parameters.h"
#include "player/song/Song.h"

namespace player {

class Performance {
public:
    // Before a tick delivers anything the machine holds each parameter's default.
    explicit Performance(const host::MachineDescription& description);

    // `value` goes to parameter `index` on the next song tick, over
    // the song's cell of that tick. A later change before that tick replaces it.
    void Change(int index, int32_t value);

    // Each parameter's value in force: the change by hand waiting
    // for the next tick, else the latest value delivered. A trigger's is what
    // the latest tick delivered, or 0.
    std::vector<int32_t> ValuesInForce() const;

    // Makes `row` (a cell for every parameter) the row to write
    // into the machine on this tick: on a song's tick (`handChanges`) with the
    // changes by hand since the last one over it, and every cell that holds
    // its parameter's no-value mark emptied, since it delivers nothing. Its
    // values are in force from now on.
    void Deliver(SongRow& row, bool handChanges);

    // After Deliver: `row`, the row it gave, with every other value in force
    // filled in; the triggers only as delivered. Played into a machine that
    // starts from the defaults, it sets the values this one holds now.
    void FillInForce(SongRow& row) const;

private:
    SongRow waiting_;                  // the changes by hand for the next tick
    std::vector<int32_t> inForce_;     // as the machine latched them
    std::vector<bool> lastsOneTick_;   // the triggers: 0 after a tick without one
    std::vector<int32_t> noValues_;
};

}  // namespace player
