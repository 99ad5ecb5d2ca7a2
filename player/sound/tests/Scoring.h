// The field's scores of found moments against the truth, as mir_eval
// computes them: each true moment matched to at most one found within a
// window (on sorted moments the first unmatched one that fits makes the most
// matches), the F-measure of the matches; and for beats, the share of the time
// the tempo is right and how soon the beats lock onto the pulse.
#pragma once

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace player::sound::testing {

// The pairs (true, found) of indices matched within `window` seconds.
inline std::vector<std::pair<size_t, size_t>> Matches(const std::vector<double>& truth,
                                                      const std::vector<double>& found, double window) {
    std::vector<std::pair<size_t, size_t>> matches;
    size_t next = 0;
    for (size_t t = 0; t < truth.size(); ++t) {
        while (next < found.size() && found[next] < truth[t] - window) ++next;
        if (next < found.size() && found[next] <= truth[t] + window) matches.push_back({t, next++});
    }
    return matches;
}

inline double FMeasure(const std::vector<double>& truth, const std::vector<double>& found, double window) {
    if (truth.empty() && found.empty()) return 1;
    return 2.0 * Matches(truth, found, window).size() / (truth.size() + found.size());
}

// How late the matched found moments are on average, in seconds.
inline double MeanOffset(const std::vector<double>& truth, const std::vector<double>& found, double window) {
    double sum = 0;
    const auto matches = Matches(truth, found, window);
    for (auto [t, f] : matches) sum += found[f] - truth[t];
    return matches.empty() ? 0 : sum / matches.size();
}

// The beats from 5 s on: the F-measure of beats leaves out the first 5 s, where a listener finds the pulse.
inline std::vector<double> AfterFiveSeconds(const std::vector<double>& beats) {
    std::vector<double> later;
    for (double beat : beats)
        if (beat >= 5) later.push_back(beat);
    return later;
}

// The true beats in runs of one pulse: a run ends at a tempo change and where
// the music stops (a gap of more than one and a half beats).
inline std::vector<std::vector<double>> PulseRuns(const std::vector<double>& beats,
                                                  const std::vector<double>& changes) {
    std::vector<std::vector<double>> runs;
    for (size_t i = 0; i < beats.size(); ++i) {
        bool changed = false;
        for (double change : changes) changed = changed || (i > 0 && beats[i - 1] < change - 1e-6 &&
                                                            beats[i] >= change - 1e-6);
        bool gap = i > 1 && beats[i] - beats[i - 1] > 1.5 * (beats[i - 1] - beats[i - 2]);
        if (i == 0 || changed || gap) runs.emplace_back();
        runs.back().push_back(beats[i]);
    }
    return runs;
}

// Of the true beats' intervals from 5 s into each run on, the share where the
// tempo held, `tempoAt` in beats a minute, is within 4% of the written one.
inline double TempoRightShare(const std::vector<double>& beats, const std::function<double(double)>& tempoAt,
                              const std::vector<double>& changes = {}) {
    size_t right = 0, all = 0;
    for (const std::vector<double>& run : PulseRuns(beats, changes)) {
        for (size_t i = 0; i + 1 < run.size(); ++i) {
            if (run[i] < run.front() + 5) continue;
            double written = 60 / (run[i + 1] - run[i]);
            right += std::fabs(tempoAt(0.5 * (run[i] + run[i + 1])) / written - 1) < 0.04;
            ++all;
        }
    }
    return all > 0 ? static_cast<double>(right) / all : 1;
}

// For each run of the pulse, how long after its first beat the found beats
// lock onto it: the first true beat from which eight in a row are found
// within 70 ms with none found between them. A run never locked counts its
// whole length and more.
inline std::vector<double> LockSeconds(const std::vector<double>& beats, const std::vector<double>& found,
                                       const std::vector<double>& changes) {
    constexpr size_t kInARow = 8;
    constexpr double kWindow = 0.070;
    std::vector<double> locks;
    for (const std::vector<double>& run : PulseRuns(beats, changes)) {
        double lock = run.back() - run.front() + 1;
        for (size_t i = 0; i + kInARow <= run.size(); ++i) {
            std::vector<double> these(run.begin() + i, run.begin() + i + kInARow), near;
            for (double beat : found)
                if (beat >= these.front() - kWindow && beat <= these.back() + kWindow) near.push_back(beat);
            if (Matches(these, near, kWindow).size() == kInARow && near.size() == kInARow) {
                lock = run[i] - run.front();
                break;
            }
        }
        locks.push_back(lock);
    }
    return locks;
}

}  // namespace player::sound::testing
