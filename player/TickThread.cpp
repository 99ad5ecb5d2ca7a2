/*
 * Runs a callback on its own thread, where each call returns the clock time at which the next is
 * due. Between calls the thread waits on the stop event, so the destructor can cut a wait short.
 * SteadyTicks returns such a callback, and StartingAtZero can wrap it.
 */
#include "player/TickThread.h"

#include <cmath>

namespace player {

// The thread is the last member initialised, so Run finds the functions and both events ready.
TickThread::TickThread(std::function<double(double now)> advance, std::function<double()> clock)
    : advance_(std::move(advance)),
      clock_(std::move(clock)),
      firstCallDone_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {
    WaitForSingleObject(firstCallDone_, INFINITE);
}

TickThread::~TickThread() {
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    for (HANDLE handle : {thread_, stop_, firstCallDone_}) CloseHandle(handle);
}

// Tick thread.
DWORD WINAPI TickThread::Run(void* self) {
    auto& ticker = *static_cast<TickThread*>(self);
    do {
        double due = ticker.advance_(ticker.clock_());
        SetEvent(ticker.firstCallDone_);
        // Rounded up so the wait does not end early: 3.2 ms left waits 4.
        double waitMs = std::ceil((due - ticker.clock_()) * 1000);
        DWORD wait = waitMs > 0 ? static_cast<DWORD>(waitMs) : 0;
        if (WaitForSingleObject(ticker.stop_, wait) == WAIT_OBJECT_0) break;
    } while (true);
    return 0;
}

std::function<double(double now)> SteadyTicks(std::function<void(double due)> tick, double intervalSeconds,
                                              bool catchUp) {
    bool started = false;
    double due = 0;
    return [=](double now) mutable {
        if (!started) {
            started = true;
            due = now;
        }
        if (now < due) return due;  // woken early
        tick(due);
        due += intervalSeconds;
        // With interval 0.1, due 1.0 and now 1.25, the next due is 1.25; catching up, it is 1.1,
        // then 1.2, then 1.3.
        if (due <= now && !catchUp) due = now;  // far behind: go on from now
        return due;
    };
}

std::function<double(double now)> StartingAtZero(std::function<double(double now)> advance) {
    bool started = false;
    return [=](double now) mutable {
        if (!started) {
            if (now < 0) return 0.0;  // the clock's origin is still to come
            started = true;
            now = 0;
        }
        return advance(now);
    };
}

}  // namespace player
