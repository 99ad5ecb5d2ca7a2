// The writer thread: writes what the ticks leave in the TickExchange, in
// their order, so that the tick thread does no file work and allocates
// nothing: the take's rows (through the Recording), the tick log's lines,
// and each tick's Tick time for the statistics.
#pragma once

#include <windows.h>

#include <vector>

#include "player/stats/TickLog.h"
#include "player/stats/TimingStats.h"
#include "player/transport/Recording.h"
#include "player/transport/TickExchange.h"

namespace player {

class TickWriter {
public:
    // Starts the thread. `log` null: no tick log. `exchange`, `take` and `log` must outlive the writer.
    TickWriter(TickExchange& exchange, Recording& take, TickLog* log);
    ~TickWriter();  // writes everything left, then stops
    TickWriter(const TickWriter&) = delete;
    TickWriter& operator=(const TickWriter&) = delete;

    // How long each tick's machine Tick took; read once the ticks have stopped and Drain has returned.
    const TimingCollector& TickTimes() const { return tickTimes_; }
    // Any thread but the writer's: returns once everything the ticks left so far is written.
    void Drain() const { exchange_.WaitUntilWritten(); }

private:
    static DWORD WINAPI Run(void* self);
    void WriteLeft();

    TickExchange& exchange_;
    Recording& take_;
    TickLog* log_;
    TimingCollector tickTimes_;   // writer thread
    std::vector<LeftTick> left_;  // writer thread: the ticks being written
    HANDLE stop_;
    HANDLE thread_;
};

}  // namespace player
