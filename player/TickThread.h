// Ticks the machine on a thread of its own, as the host's player thread does.
#pragma once

#include <windows.h>

#include <functional>

namespace player {

class TickThread {
public:
    // Runs `advance(now)` on the tick thread, the first time at once, and
    // again each time at the moment it returned; `now` and that moment are
    // seconds on `clock`, which the tick thread alone reads (the performance
    // counter, or a sound's play position). The constructor returns after the
    // first call.
    TickThread(std::function<double(double now)> advance, std::function<double()> clock);
    ~TickThread();  // stops the thread
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

private:
    static DWORD WINAPI Run(void* self);

    std::function<double(double)> advance_;
    std::function<double()> clock_;
    HANDLE firstCallDone_;
    HANDLE stop_;  // set by the destructor on the UI thread
    HANDLE thread_;
};

// An `advance` for TickThread that calls `tick(due)` every `intervalSeconds`
// on a fixed schedule, so that a late tick does not push back the ones after
// it. One that falls more than a tick behind goes on from now, or with
// `catchUp` (following a sound) plays the ticks missed one per call, so that
// every tick keeps its moment.
std::function<double(double now)> SteadyTicks(std::function<void(double due)> tick, double intervalSeconds,
                                              bool catchUp = false);

// `advance` with its first call's `now` taken as 0, so that the schedule
// starts at the clock's origin: a song that follows a sound starts with the
// sound, whatever the device has played by the tick thread's first call. A
// clock that starts before its origin (the picture set later than the
// sound) is waited for.
std::function<double(double now)> StartingAtZero(std::function<double(double now)> advance);

}  // namespace player
