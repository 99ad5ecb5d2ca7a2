// Writes rendered frames on a thread of its own, so that the next frame is
// drawn while the last one is still going to the encoder or the disk.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/render/FrameBytes.h"

namespace player {

class FrameWriter {
public:
    // Writes one frame on the writer's thread; false, with the reason in `error`, stops the writing.
    using Sink = std::function<bool(const FrameBytes& frame, std::string& error)>;

    // At most `queued` frames wait for the sink at a time.
    FrameWriter(Sink sink, size_t queued);
    ~FrameWriter();  // waits for the frames put so far
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Fills a frame's pixels and row order, straight into the queue's buffer.
    using Fill = std::function<bool(FrameBytes& frame)>;

    // Waits while the queue is full, then has `fill` read frame `number` of
    // `width` x `height` pixels into a buffer of the queue (sized for it) and
    // queues it. False if `fill` failed (nothing queued) or once a frame failed
    // to be written (see Finish).
    bool Put(uint64_t number, int width, int height, const Fill& fill);
    // Waits until every frame put is written; false, with the first failure's reason, if one was not.
    bool Finish(std::string& error);
    // The frames the sink took; final once Finish returned.
    uint64_t Written() const { return written_; }

private:
    void Run();

    Sink sink_;
    size_t queued_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<FrameBytes> waiting_;
    std::vector<FrameBytes> spare_;  // written frames whose buffers the next ones reuse
    bool writing_ = false;           // the writer thread holds a frame
    bool closing_ = false;
    uint64_t written_ = 0;
    std::string error_;
    std::thread thread_;
};

}  // namespace player
