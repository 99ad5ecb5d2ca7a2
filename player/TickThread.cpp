#include "player/TickThread.h"

#include <cmath>

namespace player {

TickThread::TickThread(std::function<double(double now)> advance, const Stopwatch& clock)
    : advance_(std::move(advance)),
      clock_(clock),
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
        double due = ticker.advance_(ticker.clock_.Seconds());
        SetEvent(ticker.firstCallDone_);
        double waitMs = std::ceil((due - ticker.clock_.Seconds()) * 1000);
        DWORD wait = waitMs > 0 ? static_cast<DWORD>(waitMs) : 0;
        if (WaitForSingleObject(ticker.stop_, wait) == WAIT_OBJECT_0) break;
    } while (true);
    return 0;
}

std::function<double(double now)> SteadyTicks(std::function<void()> tick, double intervalSeconds) {
    bool started = false;
    double due = 0;
    return [=](double now) mutable {
        if (!started) {
            started = true;
            due = now;
        }
        if (now < due) return due;  // woken early
        tick();
        due += intervalSeconds;
        if (due <= now) due = now;  // far behind: go on from now
        return due;
    };
}

}  // namespace player
