// Plays a sound on the default sound device through Windows' audio session
// API (WASAPI, shared mode) and tells how much of it the device has played,
// by the stream's own clock (IAudioClock). A thread of the output's own
// makes the stream and keeps its buffer filled; PlayedFrames may be called
// from any one thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "player/sound/SoundClock.h"
#include "player/sound/SoundStream.h"

struct IAudioClock;

namespace player::sound {

class SoundOutput {
public:
    // `sound` must outlive the output, stand at its start and hold at least
    // one frame; the output's thread reads it as it plays.
    explicit SoundOutput(SoundStream& sound);
    ~SoundOutput();  // stops the sound and closes the device
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Opens the default device and starts playing from the sound's start.
    // False, with the device's reason, when there is no device to play on.
    bool Start(std::string& error);

    // The sample frames (one sample of each channel) the device has played
    // since the start, by the stream's clock, and how long ago the device
    // counted them; the whole sound once its last frame has played. False
    // when the device cannot tell.
    bool PlayedFrames(SoundClock::Count& count);

    // Once started: how often the device takes the stream's frames, and the
    // stream's latency as the device reports it (what it holds between a
    // frame written and a frame played), in seconds.
    double PeriodSeconds() const { return period_; }
    double LatencySeconds() const { return latency_; }
    // Both, said in a line.
    std::string Timing() const;

private:
    static DWORD WINAPI Feed(void* self);
    void Play();  // feeder thread

    SoundStream& sound_;
    int outputChannels_;
    HANDLE started_ = nullptr;  // set by the feeder thread once the stream runs, or failed to
    HANDLE stop_ = nullptr;
    HANDLE feeder_ = nullptr;
    std::string error_;         // the feeder thread's, read once started_ is set
    IAudioClock* clock_ = nullptr;
    double clockToFrames_ = 0;  // frames a unit of the clock
    double period_ = 0, latency_ = 0;
    std::atomic<bool> drained_{false};  // every frame written has played
    std::atomic<bool> failed_{false};   // the device stopped taking the sound
};

}  // namespace player::sound
