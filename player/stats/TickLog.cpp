/*
 * Writes a text log, a line per tick, through an output file that Close commits. Open works out
 * the counter's period before the lines that need it; Note and Write keep a failure in error_, and
 * Close then reports that and does not commit.
 */
#include "player/stats/TickLog.h"

#include <windows.h>

#include <cstdio>

namespace player {

bool TickLog::Open(const std::string& path, const files::WriteRules& rules, std::string& error) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    counterPeriod_ = 1.0 / static_cast<double>(frequency.QuadPart);
    return file_.Open(path, rules, error) && file_.Write("# tick due played counter\n", error);
}

void TickLog::Note(const std::string& text) {
    if (file_.IsOpen()) file_.Write("# " + text + "\n", error_);
}

void TickLog::Write(uint64_t number, double dueSeconds, double clockSeconds, int64_t counter) {
    if (!file_.IsOpen()) return;
    char line[128];
    // The counter is written as seconds: with a period of 0.0000001 a count of 25000000 gives
    // 2.500000.
    int length = std::snprintf(line, sizeof line, "%llu %.6f %.6f %.6f\n", static_cast<unsigned long long>(number),
                               dueSeconds, clockSeconds, static_cast<double>(counter) * counterPeriod_);
    file_.Write(line, static_cast<size_t>(length), error_);
}

int64_t TickLog::Counter() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

bool TickLog::Close(std::string& error) {
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    return !file_.IsOpen() || file_.Commit(error);
}

}  // namespace player
