// The floor that Tick is held against: a bare Win32 mutex, the frame lock's
// kind, taken and released about every 2 ms for a number of seconds, each
// round trip timed. The benchmark runs it beside the player, on the same CPUs
// and the same Wine server, so both meet the same load.
// Usage: glintwheel-bench-mutex SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "bench/BenchWindow.h"
#include "player/stats/TimingStats.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: glintwheel-bench-mutex SECONDS\n");
        return 2;
    }
    const double endMs = bench::NowMs() + 1000 * std::atof(argv[1]);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    player::TimingCollector roundTrips;
    while (bench::NowMs() < endMs) {
        Sleep(2);  // as a tick thread that sleeps between ticks meets the lock
        const double start = bench::NowMs();
        WaitForSingleObject(mutex, INFINITE);
        ReleaseMutex(mutex);
        roundTrips.Add(bench::NowMs() - start);
    }
    CloseHandle(mutex);
    const player::TimingSummary summary = roundTrips.Summarize();
    std::printf("mutex: samples=%zu round_trip_ms median=%.3f p99=%.3f max=%.3f\n", summary.count, summary.median,
                summary.p99, summary.max);
    return 0;
}
