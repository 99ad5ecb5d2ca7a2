/*
 * Passes ticks from the thread that plays them to the writer through a ring, and keeps a few
 * values for the UI, all under one mutex. Played fills the slots behind those waiting, TakeLeft
 * empties them oldest first, and Written reports back what has been dealt with. `leftTotal_` and
 * `writtenTotal_` only grow, and WaitUntilWritten compares them to learn when the writer has
 * caught up.
 */
#include "player/transport/TickExchange.h"

namespace player {

TickExchange::TickExchange(const host::MachineDescription& description)
    : hands_(description), ring_(kWaitingTicks), wake_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    // Each slot's row gets its full width here, so that Played can copy into it without
    // allocating; a take's row must have no more cells than the machine has global parameters.
    for (LeftTick& slot : ring_) slot.row.resize(description.numGlobalParameters);
}

TickExchange::~TickExchange() { CloseHandle(wake_); }

void TickExchange::Change(int index, int32_t value) {
    std::lock_guard<std::mutex> hold(lock_);
    hands_.Change(index, value);
}

std::vector<int32_t> TickExchange::ValuesInForce() const {
    std::lock_guard<std::mutex> hold(lock_);
    return hands_.ValuesInForce();
}

PlayPosition TickExchange::Position() const {
    std::lock_guard<std::mutex> hold(lock_);
    return position_;
}

FeatureReading TickExchange::Features() const {
    std::lock_guard<std::mutex> hold(lock_);
    return features_;
}

TakeStatus TickExchange::TakeLook() const {
    std::lock_guard<std::mutex> hold(lock_);
    return take_;
}

void TickExchange::SetAvOffsetMs(int milliseconds) {
    std::lock_guard<std::mutex> hold(lock_);
    avOffsetMs_ = milliseconds;
}

int TickExchange::AvOffsetMs() const {
    std::lock_guard<std::mutex> hold(lock_);
    return avOffsetMs_;
}

void TickExchange::Deliver(SongRow& row, bool handChanges) {
    std::lock_guard<std::mutex> hold(lock_);
    hands_.Deliver(row, handChanges);
}

void TickExchange::Played(const Tick& tick, const TickDone& done) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (tick.songTick) ++position_.ticks;
        if (tick.row != kNoRow) position_.row = tick.row;
        if (done.features) {
            features_.latest = *done.features;
            // `latest` keeps only the last reading, so events are summed here; otherwise one that
            // falls between two looks of the meters would be lost to them.
            for (const sound::FeatureSpec& spec : sound::kFeatureSpecs)
                if (spec.event) features_.happened[static_cast<size_t>(spec.feature)] += done.features->*spec.event;
        }
        if (!writerAttached_) return;
        bool forTake = takeRows_ && done.row;
        // A tick that meets a full ring is dropped and not counted in `leftTotal_`, so nobody
        // waits for it. Clearing `takeRows_` ends the take at its last whole stretch instead of
        // leaving a gap in it; its rows already in the ring keep their mark and still go to the
        // writer.
        if (waiting_ == ring_.size()) {
            if (forTake) {
                takeRows_ = false;
                take_.recording = false;
                take_.error = "the take's file fell " + std::to_string(ring_.size()) +
                              " ticks behind them, and the ticks went on without it";
            }
        } else {
            // The first free slot, wrapping at the end: with `first_` at 2040 and 10 waiting it is
            // 2050 % 2048 = 2.
            LeftTick& slot = ring_[(first_ + waiting_) % ring_.size()];
            slot.number = tick.number;
            slot.due = tick.due;
            slot.played = done.played;
            slot.counter = done.counter;
            slot.tickMs = done.tickMs;
            slot.forTake = forTake;
            if (forTake) {
                std::copy(done.row->begin(), done.row->end(), slot.row.begin());
                // The take's first row sets the machine as it stands, whatever was delivered before the take began.
                if (wholeRowNext_) hands_.FillInForce(slot.row);
                wholeRowNext_ = false;
                slot.tempo = done.tempo;
            }
            ++waiting_;
            ++leftTotal_;
            // Equality sets the event once as the ring fills, at 1024 of 2048, not on every tick
            // past half.
            wake = waiting_ == ring_.size() / 2;
        }
    }
    // Set after the lock is released, so that the woken writer does not run straight into it.
    if (wake) SetEvent(wake_);
}

void TickExchange::AttachWriter(bool attached) {
    std::lock_guard<std::mutex> hold(lock_);
    writerAttached_ = attached;
}

void TickExchange::TakeLeft(std::vector<LeftTick>& into) {
    std::lock_guard<std::mutex> hold(lock_);
    into.resize(waiting_);
    for (LeftTick& tick : into) {
        tick = ring_[first_];
        first_ = (first_ + 1) % ring_.size();
    }
    waiting_ = 0;
}

void TickExchange::Written(size_t ticks) {
    std::lock_guard<std::mutex> hold(lock_);
    writtenTotal_ += ticks;
}

void TickExchange::WaitUntilWritten() const {
    uint64_t left;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Only the ticks left up to this moment count, so the wait can end while others keep
        // coming.
        left = leftTotal_;
    }
    SetEvent(wake_);
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!writerAttached_ || writtenTotal_ >= left) return;
        }
        Sleep(1);
    }
}

void TickExchange::StartTake(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    takeRows_ = true;
    wholeRowNext_ = true;
    take_ = {true, path, 0, ""};
}

void TickExchange::StopTake(const std::string& error) {
    std::lock_guard<std::mutex> hold(lock_);
    takeRows_ = false;
    take_.recording = false;
    // An empty `error` keeps a reason already set by a full ring or by TakeFailed.
    if (!error.empty()) take_.error = error;
}

void TickExchange::TakeWrote(size_t rows) {
    std::lock_guard<std::mutex> hold(lock_);
    take_.ticks = rows;
}

void TickExchange::TakeFailed(const std::string& error) {
    std::lock_guard<std::mutex> hold(lock_);
    takeRows_ = false;
    take_.recording = false;
    take_.error = error;
}

}  // namespace player
