#include "player/transport/TickThread.h"

#include <cmath>

namespace player {

TickThread::TickThread(Transport& transport, Lateness lateness, std::function<double()> clock)
    : transport_(transport),
      lateness_(lateness),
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

// Tick thread. The schedule starts at the clock's origin, so a song that
// follows a sound starts with the sound whatever the device has played by the
// first call: the ticks missed come one after the other.
DWORD WINAPI TickThread::Run(void* self) {
    auto& ticker = *static_cast<TickThread*>(self);
    do {
        double due = ticker.transport_.Advance(ticker.clock_(), ticker.lateness_);
        SetEvent(ticker.firstCallDone_);
        double waitMs = std::ceil((due - ticker.clock_()) * 1000);
        DWORD wait = waitMs > 0 ? static_cast<DWORD>(waitMs) : 0;
        if (WaitForSingleObject(ticker.stop_, wait) == WAIT_OBJECT_0) break;
    } while (true);
    return 0;
}

}  // namespace player
