/*
 * Runs a background thread that compares the time of each watched thread's last report with a
 * limit and kills the process when one is exceeded. Report and the polling loop share only the
 * atomic fields of the hearts, so reporting takes no lock.
 */
#include "soak/Watchdog.h"

#include <cstdio>

namespace soak {
namespace {
const char* const kThreadNames[] = {"UI thread", "player thread"};
}  // namespace

Watchdog::Watchdog(DWORD limitMs, std::string context) : limitMs_(limitMs), context_(std::move(context)) {
    // Must precede the thread's start: against the default of 0, the first check would take the
    // system's uptime for silence.
    for (Heart& heart : hearts_) heart.lastReport = GetTickCount();
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

Watchdog::~Watchdog() {
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(stop_);
}

void Watchdog::Report(Watched thread, const char* doing) {
    Heart& heart = hearts_[static_cast<int>(thread)];
    heart.doing = doing;
    heart.lastReport = GetTickCount();
}

DWORD WINAPI Watchdog::Run(void* self) {
    static_cast<Watchdog*>(self)->Watch();
    return 0;
}

void Watchdog::Watch() {
    // The wait is also the polling interval; setting the event ends it at once.
    while (WaitForSingleObject(stop_, 500) == WAIT_TIMEOUT) {
        for (int i = 0; i < 2; ++i) {
            const DWORD silentMs = GetTickCount() - hearts_[i].lastReport;
            if (silentMs <= limitMs_) continue;
            std::fprintf(stderr, "soak: deadlock: the %s has been stuck for %lu s in \"%s\" (%s)\n",
                         kThreadNames[i], static_cast<unsigned long>(silentMs / 1000), hearts_[i].doing.load(),
                         context_.c_str());
            // TerminateProcess skips the C runtime's cleanup, so buffered output would be lost
            // without these flushes.
            std::fflush(stderr);
            std::fflush(stdout);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

}  // namespace soak
