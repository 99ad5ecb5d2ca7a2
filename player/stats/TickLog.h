// --tick-log: a line per tick with when it was due and when it played on the
// song's clock, and the performance counter then (seconds since the system
// started, the clock other programs of the machine can compare with), so that
// what was heard can be laid beside what was played. Tick thread, once open.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace player {

class TickLog {
public:
    TickLog() = default;
    ~TickLog();
    TickLog(const TickLog&) = delete;
    TickLog& operator=(const TickLog&) = delete;

    // Creates the file with its heading line; false, with the reason, if it cannot.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    // Tick `number` (0 for the first), due at `dueSeconds`, played at `clockSeconds`.
    void Write(uint64_t number, double dueSeconds, double clockSeconds);

private:
    std::FILE* file_ = nullptr;
    double counterPeriod_ = 0;  // seconds a count of the performance counter
};

}  // namespace player
