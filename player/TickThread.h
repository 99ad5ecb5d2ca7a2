// Ticks the machine on a thread of its own, as the host's player thread does.
#pragma once

#include <windows.h>

#include <functional>

#include "player/stats/Stopwatch.h"

namespace player {

class TickThread {
public:
    // Runs `advance(now)` on the tick thread, the first time at once, and
    // again each time at the moment it returned; `now` and that moment are
    // seconds on `clock`. The constructor returns after the first call.
    TickThread(std::function<double(double now)> advance, const Stopwatch& clock);
    ~TickThread();  // stops the thread
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

private:
    static DWORD WINAPI Run(void* self);

    std::function<double(double)> advance_;
    const Stopwatch& clock_;
    HANDLE firstCallDone_;
    HANDLE stop_;  // set by the destructor on the UI thread
    HANDLE thread_;
};

// An `advance` for TickThread that calls `tick` every `intervalSeconds` on a
// fixed schedule, so that a late tick does not push back the ones after it;
// one that falls more than a tick behind goes on from now.
std::function<double(double now)> SteadyTicks(std::function<void()> tick, double intervalSeconds);

}  // namespace player
