#include "player/TickThread.h"

#include <chrono>

namespace player {

TickThread::TickThread(std::function<void()> tick, int intervalMs)
    : tick_(std::move(tick)),
      intervalMs_(intervalMs),
      firstTickDone_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {
    WaitForSingleObject(firstTickDone_, INFINITE);
}

TickThread::~TickThread() {
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    for (HANDLE handle : {thread_, stop_, firstTickDone_}) CloseHandle(handle);
}

// Tick thread. Ticks are due on a fixed schedule, so a late tick does not
// push back the ones after it.
DWORD WINAPI TickThread::Run(void* self) {
    auto& ticker = *static_cast<TickThread*>(self);
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(ticker.intervalMs_);
    auto due = Clock::now();
    do {
        ticker.tick_();
        SetEvent(ticker.firstTickDone_);
        due += interval;
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        if (wait < 0) {
            due = Clock::now();  // far behind: go on from now
            wait = 0;
        }
        if (WaitForSingleObject(ticker.stop_, static_cast<DWORD>(wait)) == WAIT_OBJECT_0) break;
    } while (true);
    return 0;
}

}  // namespace player
