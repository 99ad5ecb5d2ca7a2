/*
 * Writes the tick lines to a text file: Open must succeed before the first Write, which uses the
 * file without a check and scales the counter by the period that Open worked out.
 */
#include "player/stats/TickLog.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace player {

TickLog::~TickLog() {
    if (file_) std::fclose(file_);
}

bool TickLog::Open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the tick log " + path + ": " + std::strerror(errno);
        return false;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // At 10,000,000 counts a second, a count of 25,000,000 becomes 2.5 s in Write.
    counterPeriod_ = 1.0 / static_cast<double>(frequency.QuadPart);
    std::fputs("# tick due played counter\n", file_);
    return true;
}

void TickLog::Write(uint64_t number, double dueSeconds, double clockSeconds) {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    std::fprintf(file_, "%llu %.6f %.6f %.6f\n", static_cast<unsigned long long>(number), dueSeconds, clockSeconds,
                 static_cast<double>(counter.QuadPart) * counterPeriod_);
}

}  // namespace player
