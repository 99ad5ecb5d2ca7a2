#include "player/sound/SoundOutput.h"

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "player/report/Report.h"

namespace player::sound {
namespace {

// The stream's buffer: two seconds, so that the feeder thread may be late by
// more than a second before the sound breaks up.
constexpr REFERENCE_TIME kBufferLength = 20000000;  // in 100 ns
constexpr DWORD kFillMs = 20;                        // how often the feeder tops the buffer up
// Shared mode takes the sound's own rate and channels, converted to the mix's.
constexpr DWORD kConvert = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;

std::string DeviceError(const char* what, HRESULT result) { return std::string(what) + ": " + HresultText(result); }

int16_t ToPcm(float sample) { return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f)); }

template <typename Interface>
void Release(Interface*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

// Mono plays as mono and stereo as stereo; more channels are mixed down to
// two, the even ones to the left and the odd ones to the right, as the usual
// layouts pair them.
SoundOutput::SoundOutput(SoundStream& sound) : sound_(sound), outputChannels_(sound.Channels() == 1 ? 1 : 2) {}

SoundOutput::~SoundOutput() {
    if (feeder_) {
        SetEvent(stop_);
        WaitForSingleObject(feeder_, INFINITE);
        CloseHandle(feeder_);
    }
    for (HANDLE event : {stop_, started_})
        if (event) CloseHandle(event);
}

bool SoundOutput::Start(std::string& error) {
    started_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    feeder_ = CreateThread(nullptr, 0, Feed, this, 0, nullptr);
    WaitForSingleObject(started_, INFINITE);
    if (error_.empty()) return true;
    error = error_;
    WaitForSingleObject(feeder_, INFINITE);
    CloseHandle(feeder_);
    feeder_ = nullptr;
    return false;
}

DWORD WINAPI SoundOutput::Feed(void* self) {
    static_cast<SoundOutput*>(self)->Play();
    return 0;
}

// Feeder thread: makes the stream, starts it with its buffer full and keeps
// it full until the sound is all written and played, or the output stops.
void SoundOutput::Play() {
    HRESULT comStarted = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IMMDeviceEnumerator* devices = nullptr;
    IMMDevice* device = nullptr;
    IAudioClient* client = nullptr;
    IAudioRenderClient* render = nullptr;
    UINT32 bufferFrames = 0;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(outputChannels_);
    format.nSamplesPerSec = static_cast<DWORD>(sound_.SampleRate());
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    UINT64 frequency = 0;
    REFERENCE_TIME period = 0, latency = 0;
    HRESULT result = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                      reinterpret_cast<void**>(&devices));
    if (FAILED(result)) error_ = DeviceError("cannot list the sound devices", result);
    if (error_.empty() && FAILED(result = devices->GetDefaultAudioEndpoint(eRender, eConsole, &device)))
        error_ = DeviceError("there is no sound device to play on", result);
    if (error_.empty() && FAILED(result = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                                           reinterpret_cast<void**>(&client))))
        error_ = DeviceError("cannot open the sound device", result);
    if (error_.empty() &&
        FAILED(result = client->Initialize(AUDCLNT_SHAREMODE_SHARED, kConvert, kBufferLength, 0, &format, nullptr)))
        error_ = DeviceError("the sound device does not take the sound", result);
    if (error_.empty() && (FAILED(result = client->GetBufferSize(&bufferFrames)) ||
                           FAILED(result = client->GetService(__uuidof(IAudioRenderClient),
                                                              reinterpret_cast<void**>(&render))) ||
                           FAILED(result = client->GetService(__uuidof(IAudioClock),
                                                              reinterpret_cast<void**>(&clock_))) ||
                           FAILED(result = clock_->GetFrequency(&frequency)) ||
                           FAILED(result = client->GetDevicePeriod(&period, nullptr)) ||
                           FAILED(result = client->GetStreamLatency(&latency))))
        error_ = DeviceError("cannot play on the sound device", result);
    period_ = period / 1e7;
    latency_ = latency / 1e7;

    uint64_t written = 0;
    std::vector<float> samples;  // the frames read for the buffer
    // Writes as many of the next frames as the buffer has room for, read from the sound as they go.
    auto fill = [&] {
        UINT32 queued = 0;
        if (FAILED(client->GetCurrentPadding(&queued))) return false;
        const int channels = sound_.Channels();
        samples.resize(size_t{bufferFrames - queued} * channels);
        auto frames = static_cast<UINT32>(sound_.Read(samples.data(), bufferFrames - queued));
        BYTE* space = nullptr;
        if (frames == 0) return true;
        if (FAILED(render->GetBuffer(frames, &space))) return false;
        auto* out = reinterpret_cast<int16_t*>(space);
        const float* in = samples.data();
        for (UINT32 f = 0; f < frames; ++f, in += channels) {
            if (channels <= 2) {
                for (int c = 0; c < channels; ++c) *out++ = ToPcm(in[c]);
                continue;
            }
            float left = 0, right = 0;
            for (int c = 0; c < channels; ++c) (c % 2 ? right : left) += in[c];
            *out++ = ToPcm(left / ((channels + 1) / 2));
            *out++ = ToPcm(right / (channels / 2));
        }
        render->ReleaseBuffer(frames, 0);
        written += frames;
        return true;
    };
    if (error_.empty()) {
        fill();
        clockToFrames_ = static_cast<double>(sound_.SampleRate()) / static_cast<double>(frequency);
        if (FAILED(result = client->Start())) error_ = DeviceError("cannot start the sound device", result);
    }
    bool playing = error_.empty();
    if (!playing) Release(clock_);
    SetEvent(started_);
    while (playing && WaitForSingleObject(stop_, kFillMs) == WAIT_TIMEOUT) {
        if (!fill()) {
            // The device went away: its clock is no longer asked, but kept
            // until the output stops, as another thread may be asking it.
            failed_ = true;
            WaitForSingleObject(stop_, INFINITE);
            break;
        }
        UINT32 queued = 1;
        if (written == sound_.Frames() && SUCCEEDED(client->GetCurrentPadding(&queued)) && queued == 0) drained_ = true;
    }
    if (client && playing) client->Stop();
    Release(clock_);
    Release(render);
    Release(client);
    Release(device);
    Release(devices);
    if (SUCCEEDED(comStarted)) CoUninitialize();
}

std::string SoundOutput::Timing() const {
    char text[96];
    std::snprintf(text, sizeof text, "the sound device counts every %.1f ms; its stream latency is %.1f ms",
                  period_ * 1000, latency_ * 1000);
    return text;
}

bool SoundOutput::PlayedFrames(SoundClock::Count& count) {
    if (failed_) return false;
    if (drained_) {
        count = {sound_.Frames(), 0};
        return true;
    }
    UINT64 position = 0, countedAt = 0;  // the counter's time of the count, in 100 ns
    if (!clock_ || FAILED(clock_->GetPosition(&position, &countedAt))) return false;
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    double secondsNow = static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
    count.frames = static_cast<uint64_t>(static_cast<double>(position) * clockToFrames_);
    count.secondsAgo = std::max(0.0, secondsNow - countedAt / 1e7);
    return true;
}

}  // namespace player::sound
