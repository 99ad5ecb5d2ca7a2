#include "player/sound/SoundOutput.h"

#include <algorithm>
#include <cmath>

namespace player::sound {
namespace {

// Ten buffers of a tenth of a second: the device has a second queued, so the
// feeder thread may be late by most of a second before the sound breaks up.
constexpr int kBufferCount = 10;
constexpr int kBufferSeconds10 = 1;  // tenths of a second

std::string DeviceError(const char* what, MMRESULT result) {
    char text[MAXERRORLENGTH] = {};
    waveOutGetErrorTextA(result, text, sizeof text);
    return std::string(what) + ": " + (text[0] ? text : "error " + std::to_string(result));
}

int16_t ToPcm(float sample) {
    float clipped = std::clamp(sample, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(clipped * 32767.0f));
}

}  // namespace

// Mono plays as mono and stereo as stereo; more channels are mixed down to
// two, the even ones to the left and the odd ones to the right, as the usual
// layouts pair them.
SoundOutput::SoundOutput(const Sound& sound) : sound_(sound), outputChannels_(sound.channels == 1 ? 1 : 2) {}

SoundOutput::~SoundOutput() {
    if (feeder_) {
        SetEvent(stop_);
        WaitForSingleObject(feeder_, INFINITE);
        CloseHandle(feeder_);
    }
    if (device_) {
        waveOutReset(device_);  // hands every queued buffer back
        for (WAVEHDR& buffer : buffers_) waveOutUnprepareHeader(device_, &buffer, sizeof buffer);
        waveOutClose(device_);
    }
    for (HANDLE event : {stop_, bufferDone_})
        if (event) CloseHandle(event);
}

bool SoundOutput::Start(std::string& error) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(outputChannels_);
    format.nSamplesPerSec = static_cast<DWORD>(sound_.sampleRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    bufferDone_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    MMRESULT opened = waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(bufferDone_), 0,
                                  CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR) {
        device_ = nullptr;
        error = DeviceError("cannot open the sound device", opened);
        return false;
    }
    // Paused until every buffer is queued, so that the count starts with the sound.
    waveOutPause(device_);
    size_t frames = static_cast<size_t>(sound_.sampleRate) * kBufferSeconds10 / 10;
    data_.assign(kBufferCount, std::vector<int16_t>(frames * outputChannels_));
    buffers_.assign(kBufferCount, WAVEHDR{});
    for (int i = 0; i < kBufferCount; ++i) {
        buffers_[i].lpData = reinterpret_cast<LPSTR>(data_[i].data());
        buffers_[i].dwBufferLength = static_cast<DWORD>(data_[i].size() * sizeof(int16_t));
        MMRESULT prepared = waveOutPrepareHeader(device_, &buffers_[i], sizeof buffers_[i]);
        if (prepared != MMSYSERR_NOERROR) {
            error = DeviceError("cannot prepare the sound device's buffers", prepared);
            return false;
        }
        buffers_[i].dwFlags |= WHDR_DONE;  // free to fill
    }
    for (WAVEHDR& buffer : buffers_) FillAndQueue(buffer);
    MMRESULT started = waveOutRestart(device_);
    if (started != MMSYSERR_NOERROR) {
        error = DeviceError("cannot start the sound device", started);
        return false;
    }
    feeder_ = CreateThread(nullptr, 0, Feed, this, 0, nullptr);
    return true;
}

// Fills a finished buffer with the sound's next frames and queues it; past
// the sound's end it stays finished.
void SoundOutput::FillAndQueue(WAVEHDR& buffer) {
    uint64_t total = sound_.Frames();
    if (nextFrame_ >= total) return;
    auto* out = reinterpret_cast<int16_t*>(buffer.lpData);
    size_t capacity = data_[0].size() / outputChannels_;
    size_t frames = static_cast<size_t>(std::min<uint64_t>(capacity, total - nextFrame_));
    const float* in = sound_.samples.data() + nextFrame_ * sound_.channels;
    const int channels = sound_.channels;
    for (size_t f = 0; f < frames; ++f, in += channels) {
        if (channels <= 2) {
            for (int c = 0; c < channels; ++c) *out++ = ToPcm(in[c]);
            continue;
        }
        float left = 0, right = 0;
        for (int c = 0; c < channels; ++c) (c % 2 ? right : left) += in[c];
        *out++ = ToPcm(left / ((channels + 1) / 2));
        *out++ = ToPcm(right / (channels / 2));
    }
    nextFrame_ += frames;
    buffer.dwBufferLength = static_cast<DWORD>(frames * outputChannels_ * sizeof(int16_t));
    buffer.dwFlags &= ~WHDR_DONE;
    waveOutWrite(device_, &buffer, sizeof buffer);
}

// Feeder thread: each finished buffer is refilled at once, until the sound is all queued.
DWORD WINAPI SoundOutput::Feed(void* self) {
    auto& output = *static_cast<SoundOutput*>(self);
    HANDLE events[] = {output.stop_, output.bufferDone_};
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        for (WAVEHDR& buffer : output.buffers_)
            if (buffer.dwFlags & WHDR_DONE) output.FillAndQueue(buffer);
    }
    return 0;
}

bool SoundOutput::PlayedFrames(uint64_t& frames) {
    if (!device_) return false;
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(device_, &time, sizeof time) != MMSYSERR_NOERROR || time.wType != TIME_SAMPLES)
        return false;
    uint32_t low = time.u.sample;
    uint64_t extended = (lastPlayed_ & ~uint64_t{0xFFFFFFFF}) | low;
    if (extended < lastPlayed_) extended += uint64_t{1} << 32;
    lastPlayed_ = extended;
    frames = extended;
    return true;
}

}  // namespace player::sound
