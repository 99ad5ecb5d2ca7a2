// Frame and tick timings and the one-line summary printed at the end of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace player {

struct TimingSummary {
    size_t count = 0;
    // Nearest-rank order statistics in milliseconds; 0 when count is 0.
    double median = 0;
    double p99 = 0;
    double max = 0;
    double mean = 0;
};

// Keeps every duration of one kind. Not synchronised: one thread adds, and
// the summary is read once that thread has stopped adding.
class TimingCollector {
public:
    void Add(double milliseconds) { samples_.push_back(milliseconds); }
    size_t Count() const { return samples_.size(); }
    TimingSummary Summarize() const;

private:
    std::vector<double> samples_;
};

// "frame_ms median=0.841 p99=2.104 max=3.520"; "-" for the three times when there are no samples.
std::string FormatTimes(const char* name, const TimingSummary& summary);

// "stats: frames=500 seconds=10.01 fps=49.95 frame_ms median=0.841 p99=2.104
// max=3.520 ticks=83 tick_ms median=0.012 p99=0.031 max=0.052" on one line; a
// kind without samples shows "-" for its three times.
std::string FormatStatsLine(uint64_t frames, double elapsedSeconds, const TimingSummary& frameTimes,
                            const TimingSummary& tickTimes);

}  // namespace player
