/*
 * Turns collected durations into a summary and prints it as text: Summarize sorts a copy of the
 * samples and picks order statistics through NearestRank, and FormatStatsLine joins two such
 * summaries, laid out by FormatTimes, into one line.
 */
#include "player/stats/TimingStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace player {
namespace {

// The smallest sample with at least `fraction` of all samples at or below it.
double NearestRank(const std::vector<double>& sorted, double fraction) {
    // Ranks count from 1: for 5 samples 0.5 gives ceil(2.5) = 3, the value at index 2, and for 10
    // samples 0.99 gives ceil(9.9) = 10, the largest. The caller must pass at least one sample.
    size_t rank = static_cast<size_t>(std::ceil(fraction * sorted.size()));
    return sorted[std::max<size_t>(rank, 1) - 1];
}

}  // namespace

std::string FormatTimes(const char* name, const TimingSummary& summary) {
    if (summary.count == 0) return std::string(name) + " median=- p99=- max=-";
    char text[128];
    std::snprintf(text, sizeof text, "%s median=%.3f p99=%.3f max=%.3f", name, summary.median, summary.p99,
                  summary.max);
    return text;
}

TimingSummary TimingCollector::Summarize() const {
    TimingSummary summary;
    summary.count = samples_.size();
    // Without samples there is no rank to read and no divisor for the mean, so the zeros stand.
    if (samples_.empty()) return summary;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    summary.median = NearestRank(sorted, 0.5);
    summary.p99 = NearestRank(sorted, 0.99);
    summary.max = sorted.back();
    double total = 0;
    for (double sample : sorted) total += sample;
    summary.mean = total / sorted.size();
    return summary;
}

std::string FormatStatsLine(uint64_t frames, double elapsedSeconds, const TimingSummary& frameTimes,
                            const TimingSummary& tickTimes) {
    double fps = elapsedSeconds > 0 ? frames / elapsedSeconds : 0;
    char head[128];
    std::snprintf(head, sizeof head, "stats: frames=%llu seconds=%.2f fps=%.2f ",
                  static_cast<unsigned long long>(frames), elapsedSeconds, fps);
    return head + FormatTimes("frame_ms", frameTimes) + " ticks=" + std::to_string(tickTimes.count) + " " +
           FormatTimes("tick_ms", tickTimes);
}

}  // namespace player
