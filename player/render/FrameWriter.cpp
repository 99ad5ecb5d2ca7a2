/*
 * Passes frames from the caller's thread to one writer thread and hands their buffers back for
 * reuse. Put fills a buffer and queues it in waiting_; Run gives it to the sink and then moves it
 * to spare_. One mutex guards this state and one condition variable signals both sides. A nonempty
 * error_ is what tells Put and Finish that writing failed.
 */
#include "player/render/FrameWriter.h"

namespace player {

// thread_ is declared last, so the members Run uses exist before it starts.
FrameWriter::FrameWriter(Sink sink, size_t queued)
    : sink_(std::move(sink)), queued_(queued), thread_([this] { Run(); }) {}

FrameWriter::~FrameWriter() {
    std::string ignored;
    Finish(ignored);
}

bool FrameWriter::Put(uint64_t number, int width, int height, const Fill& fill) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < queued_ || !error_.empty(); });
    if (!error_.empty()) return false;
    FrameBytes frame;
    if (!spare_.empty()) {
        frame = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();  // the fill needs no lock: the frame is not queued yet
    frame.number = number;
    frame.width = width;
    frame.height = height;
    frame.bgra.resize(static_cast<size_t>(width) * height * 4);
    bool filled = fill(frame);
    // The room found above still holds if one thread at a time calls Put, since Run only shrinks
    // the queue.
    lock.lock();
    if (!filled) {
        spare_.push_back(std::move(frame));
        return false;
    }
    waiting_.push_back(std::move(frame));
    changed_.notify_all();
    return true;
}

bool FrameWriter::Finish(std::string& error) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return (waiting_.empty() && !writing_) || !error_.empty(); });
        closing_ = true;
        changed_.notify_all();
        error = error_;
    }
    // The lock is released first because Run needs it to see closing_. The joinable test lets the
    // destructor call Finish again.
    if (thread_.joinable()) thread_.join();
    return error.empty();
}

// The writer's thread.
void FrameWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
        if (waiting_.empty()) return;
        FrameBytes frame = std::move(waiting_.front());
        waiting_.pop_front();
        // Set before unlocking, or Finish could take the emptied queue for finished work.
        writing_ = true;
        lock.unlock();
        std::string error;
        bool written = sink_(frame, error);
        lock.lock();
        writing_ = false;
        written_ += written;
        spare_.push_back(std::move(frame));
        if (!written) {
            error_ = error;
            waiting_.clear();
        }
        changed_.notify_all();
        if (!written) return;
    }
}

}  // namespace player
