/*
 * Asks a condition repeatedly, sleeping in between, until it holds or the time is up.
 */
#include "testsupport/Polling.h"

#include <windows.h>

bool PollUntil(const std::function<bool()>& done, unsigned limitMs, unsigned stepMs) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < limitMs; Sleep(stepMs))
        if (done()) return true;
    // One last ask, for a condition met during the final sleep or a zero limit.
    return done();
}
