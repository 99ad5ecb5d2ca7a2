// Ticks the machine at a steady pace on a thread of its own, as the host's
// player thread does.
#pragma once

#include <windows.h>

#include <functional>

namespace player {

class TickThread {
public:
    // `tick` runs on the tick thread once every `intervalMs`, the first time
    // at once; the constructor returns after that first tick.
    TickThread(std::function<void()> tick, int intervalMs);
    ~TickThread();  // stops the thread
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

private:
    static DWORD WINAPI Run(void* self);

    std::function<void()> tick_;
    int intervalMs_;
    HANDLE firstTickDone_;
    HANDLE stop_;  // set by the destructor on the UI thread
    HANDLE thread_;
};

}  // namespace player
