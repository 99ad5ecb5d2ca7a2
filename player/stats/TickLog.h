// --tick-log: a line per tick with when it was due and when it played on the
// song's clock, and the performance counter then (seconds since the system
// started, the clock other programs of the machine can compare with), so that
// what was heard can be laid beside what was played. Written through the
// player's output writer: the log takes its name when it is closed, whole.
// Opened before the ticks start and written by the writer thread
// (transport/TickWriter.h); Close once the ticks' lines are written.
#pragma once

#include <cstdint>
#include <string>

#include "player/files/OutputFile.h"

namespace player {

class TickLog {
public:
    // Creates the log with its heading line, as `rules` allow; false, with the reason, if it cannot.
    bool Open(const std::string& path, const files::WriteRules& rules, std::string& error);
    bool IsOpen() const { return file_.IsOpen(); }
    // A comment line, before the ticks: what the clock is made of.
    void Note(const std::string& text);
    // Tick `number` (0 for the first), due at `dueSeconds`, played at
    // `clockSeconds`, when the performance counter read `counter` (Counter()).
    // A line that cannot be written ends the log, unwritten; Close says why.
    void Write(uint64_t number, double dueSeconds, double clockSeconds, int64_t counter);
    // The performance counter now, as Write takes it.
    static int64_t Counter();
    // Puts the log in place; false, with the reason, if it or a line before could not be written.
    bool Close(std::string& error);

private:
    files::OutputFile file_;  // given up, unwritten, if the log goes without Close
    std::string error_;       // why a line could not be written
    double counterPeriod_ = 0;  // seconds a count of the performance counter
};

}  // namespace player
