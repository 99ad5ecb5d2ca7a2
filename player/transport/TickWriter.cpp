/*
 * Empties the exchange's ring into the tick times, the log and the take, on a thread that wakes
 * every 50 ms or when the event is set.
 */
#include "player/transport/TickWriter.h"

namespace player {

TickWriter::TickWriter(TickExchange& exchange, Recording& take, TickLog* log)
    : exchange_(exchange), take_(take), log_(log), stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    exchange_.AttachWriter(true);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

TickWriter::~TickWriter() {
    Drain();
    // Detached before the stop, so that no tick can be left after the last WriteLeft.
    exchange_.AttachWriter(false);
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(stop_);
}

// Writer thread.
DWORD WINAPI TickWriter::Run(void* self) {
    auto& writer = *static_cast<TickWriter*>(self);
    const HANDLE events[] = {writer.stop_, writer.exchange_.WakeEvent()};
    // With both events set the wait reports the lower index, so stopping wins over another round.
    while (WaitForMultipleObjects(2, events, FALSE, TickExchange::kWriterWakeMs) != WAIT_OBJECT_0)
        writer.WriteLeft();
    writer.WriteLeft();
    return 0;
}

void TickWriter::WriteLeft() {
    exchange_.TakeLeft(left_);
    for (const LeftTick& tick : left_) {
        tickTimes_.Add(tick.tickMs);
        if (log_) log_->Write(tick.number, tick.due, tick.played, tick.counter);
        if (tick.forTake) take_.Write(tick.row, tick.tempo);
    }
    // Reported last, because WaitUntilWritten releases its caller on this count.
    exchange_.Written(left_.size());
}

}  // namespace player
