// Ends a stuck soak with a clear message instead of letting it hang: each
// watched thread reports what it is doing; one that has not reported for the
// limit ends the process with exit code 3.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

namespace soak {

enum class Watched { kUiThread, kPlayerThread };

class Watchdog {
public:
    // `context` is printed with a failure (the seed, so the run can be repeated).
    Watchdog(DWORD limitMs, std::string context);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // From the watched thread: alive, now doing `doing` (a literal).
    void Report(Watched thread, const char* doing);

private:
    struct Heart {
        std::atomic<DWORD> lastReport{0};
        std::atomic<const char*> doing{"starting"};
    };
    static DWORD WINAPI Run(void* self);
    void Watch();

    DWORD limitMs_;
    std::string context_;
    Heart hearts_[2];
    HANDLE stop_;  // set by the destructor
    HANDLE thread_;
};

}  // namespace soak
