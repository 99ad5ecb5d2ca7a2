// Plays a sound on the default sound device through Windows' waveOut API and
// tells how much of it the device has played. Whatever thread calls Start
// owns the output; PlayedFrames may be called from any thread.
#pragma once

#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "player/sound/Sound.h"

namespace player::sound {

class SoundOutput {
public:
    // `sound` must outlive the output and hold at least one sample.
    explicit SoundOutput(const Sound& sound);
    ~SoundOutput();  // stops the sound and closes the device
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Opens the default device and starts playing from the sound's start.
    // False, with the device's reason, when there is no device to play on.
    bool Start(std::string& error);

    // The sample frames (one sample of each channel) the device has played
    // since the start, as the device counts them; false when it cannot tell.
    bool PlayedFrames(uint64_t& frames);

private:
    static DWORD WINAPI Feed(void* self);
    void FillAndQueue(WAVEHDR& buffer);

    const Sound& sound_;
    int outputChannels_;
    HWAVEOUT device_ = nullptr;
    HANDLE bufferDone_ = nullptr;  // set by the device each time it finishes a buffer
    HANDLE stop_ = nullptr;
    HANDLE feeder_ = nullptr;      // refills finished buffers with the sound's next part
    std::vector<std::vector<int16_t>> data_;
    std::vector<WAVEHDR> buffers_;
    uint64_t nextFrame_ = 0;       // feeder thread: the first frame not yet queued
    // The device's count is 32 bits wide: the last one seen extends it to 64.
    uint64_t lastPlayed_ = 0;
};

}  // namespace player::sound
