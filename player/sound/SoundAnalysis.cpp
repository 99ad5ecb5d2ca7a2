#include "player/sound/SoundAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include <unsupported/Eigen/FFT>

#include "player/song/Tempo.h"
#include "player/sound/BeatTracker.h"
#include "player/sound/OnsetDetector.h"

namespace player::sound {
namespace {

// At most about 23 ms of sound a window (1024 samples at 44.1 and 48 kHz, 128
// at 8 kHz, so that hits fall at the same moments at every rate), a hop a
// quarter of it.
constexpr double kWindowSeconds = 0.023;
constexpr int kHopsAWindow = 4;
constexpr double kPi = 3.14159265358979323846;
// The bands' edges in Hz.
constexpr double kLowest = 20, kBassTop = 250, kMidTop = 4000, kTrebleTop = 16000;
// The levels' smoothing: how fast they rise and fall.
constexpr double kAttackSeconds = 0.01, kReleaseSeconds = 0.25;
// The adaptive gain: each level is divided by its loudest lately, which
// follows a rise at once and falls by e in this time.
constexpr double kGainFallSeconds = 10;
// A band's gain lifts it at most this much below the whole signal's
// loudest, so a band the sound hardly has (or only leaks into) stays low.
constexpr double kBandFloor = 0.1;  // -20 dB
constexpr double kQuietest = 1e-4;   // -80 dB of full scale: quieter is silence
// The sound is read this many frames at a time (a second and a half at 44.1 kHz).
constexpr size_t kBlockFrames = 65536;

// The window's length in samples: the longest power of two within kWindowSeconds (and a little).
size_t WindowLength(int sampleRate) {
    double exponent = std::floor(std::log2(sampleRate * kWindowSeconds * 1.02));
    return size_t{1} << static_cast<int>(exponent);
}

// One level: adaptive gain, then fast attack and slow release.
class Level {
public:
    Level(double hopSeconds)
        : fall_(std::exp(-hopSeconds / kGainFallSeconds)),
          attack_(1 - std::exp(-hopSeconds / kAttackSeconds)),
          release_(1 - std::exp(-hopSeconds / kReleaseSeconds)) {}

    // `amplitude` an RMS; `floor` the least the gain divides by.
    float Take(double amplitude, double floor) {
        smoothed_ += (amplitude - smoothed_) * (amplitude > smoothed_ ? attack_ : release_);
        loudest_ = std::max(smoothed_, loudest_ * fall_);
        return static_cast<float>(std::min(1.0, smoothed_ / std::max({loudest_, floor, kQuietest})));
    }
    double Loudest() const { return loudest_; }

private:
    double fall_, attack_, release_;
    double smoothed_ = 0, loudest_ = 0;
};

}  // namespace

SoundAnalysis::SoundAnalysis(SoundStream& sound) {
    const int sampleRate = sound.SampleRate();
    if (sampleRate <= 0 || sound.Channels() <= 0) return;
    const size_t window = WindowLength(sampleRate);
    const size_t hop = window / kHopsAWindow;
    hopSeconds_ = static_cast<double>(hop) / sampleRate;
    const size_t channels = static_cast<size_t>(sound.Channels());

    std::vector<float> hann(window);
    double windowPower = 0, windowSum = 0;
    for (size_t i = 0; i < window; ++i) {
        hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * (i + 0.5) / window));
        windowPower += hann[i] * hann[i];
        windowSum += hann[i];
    }
    // Bins k cover k x binHz; a band is the bins from its lower edge up to below its upper one.
    const size_t bins = window / 2 + 1;
    const double binHz = static_cast<double>(sampleRate) / window;
    auto bin = [&](double hz) { return std::min(bins, static_cast<size_t>(std::ceil(hz / binHz))); };
    const size_t edges[] = {bin(kLowest), bin(kBassTop), bin(kMidTop), bin(kTrebleTop)};
    // A bin's power to a band's mean square: Parseval over both halves of the spectrum.
    const double toMeanSquare = 2.0 / (window * windowPower);
    // A bin's power to its squared magnitude, a full-scale sine's peak 1.
    const float toSquaredMagnitude = static_cast<float>(4 / (windowSum * windowSum));

    Eigen::FFT<float> fft;
    fft.SetFlag(Eigen::FFT<float>::HalfSpectrum);
    std::vector<float> windowed(window);
    std::vector<std::complex<float>> spectrum;
    std::vector<float> powers(bins), squaredMagnitudes(bins);
    Level level(hopSeconds_), bass(hopSeconds_), mid(hopSeconds_), treble(hopSeconds_);
    const double windowSeconds = static_cast<double>(window) / sampleRate;
    // Room for the hops the sound holds, made at once: one whose features
    // cannot fit fails here rather than after its reading.
    const size_t expectedHops = static_cast<size_t>(std::min<uint64_t>(sound.Frames() / hop, SIZE_MAX / 64));
    OnsetDetector onsets(bins, binHz, hopSeconds_, windowSeconds, expectedHops);
    // A level describes the middle of its window, reached through the attack's smoothing.
    levelAheadSeconds_ = windowSeconds / 2 + kAttackSeconds;
    hops_.reserve(expectedHops);

    // The window's samples, ending where its hop does.
    auto analyseHop = [&](const float* mono) {
        for (size_t i = 0; i < window; ++i) windowed[i] = mono[i] * hann[i];
        fft.fwd(spectrum, windowed);
        for (size_t k = 0; k < bins; ++k) powers[k] = std::norm(spectrum[k]);
        for (size_t k = 0; k < bins; ++k) squaredMagnitudes[k] = powers[k] * toSquaredMagnitude;
        double bandPower[3] = {0, 0, 0};
        for (int band = 0; band < 3; ++band)
            for (size_t k = edges[band]; k < edges[band + 1]; ++k) bandPower[band] += powers[k];
        double wholePower = bandPower[0] + bandPower[1] + bandPower[2];
        for (size_t k = edges[3]; k < bins; ++k) wholePower += powers[k];

        Hop out;
        const double rms = std::sqrt(wholePower * toMeanSquare);
        out.level = level.Take(rms, 0);
        double bandFloor = level.Loudest() * kBandFloor;
        out.bass = bass.Take(std::sqrt(bandPower[0] * toMeanSquare), bandFloor);
        out.mid = mid.Take(std::sqrt(bandPower[1] * toMeanSquare), bandFloor);
        out.treble = treble.Take(std::sqrt(bandPower[2] * toMeanSquare), bandFloor);
        hops_.push_back(out);
        onsets.Take(squaredMagnitudes, static_cast<float>(rms));
    };

    // The sound is read a block at a time and mixed to mono; only the samples
    // of the window still to come are kept. Before the sound's start the
    // window hears silence: hop n's window ends at (n + 1) hops.
    std::vector<float> block(kBlockFrames * channels);
    std::vector<float> mono(window - hop, 0.0f);
    uint64_t frames = 0;
    for (size_t got; (got = sound.Read(block.data(), kBlockFrames)) > 0;) {
        frames += got;
        const size_t kept = mono.size();
        mono.resize(kept + got);
        for (size_t f = 0; f < got; ++f) {
            float sum = 0;
            for (size_t c = 0; c < channels; ++c) sum += block[f * channels + c];
            mono[kept + f] = sum / channels;
        }
        size_t start = 0;
        for (; start + window <= mono.size(); start += hop) analyseHop(mono.data() + start);
        mono.erase(mono.begin(), mono.begin() + start);
    }
    seconds_ = static_cast<double>(frames) / sampleRate;
    onsets_ = onsets.Onsets();
    Pulse pulse = TrackPulse(onsets.Strength(), onsets_, hopSeconds_, onsets.DelaySeconds());
    beats_ = std::move(pulse.beats);
    for (size_t n = 0; n < hops_.size(); ++n) hops_[n].tempo = pulse.tempo[n];
}

size_t SoundAnalysis::HopsEndedBy(double seconds) const {
    if (seconds < 0 || hopSeconds_ <= 0) return 0;
    // A moment within kSameMoment of a hop's end counts as at it.
    double hops = std::floor(seconds / hopSeconds_ + kSameMoment / hopSeconds_);
    return hops >= static_cast<double>(hops_.size()) + 1 ? hops_.size() + 1 : static_cast<size_t>(hops);
}

// Whether a moment lies after `previousSeconds` and at or before `seconds`; one within kSameMoment counts as at it.
static bool Within(const std::vector<double>& moments, double previousSeconds, double seconds) {
    auto first = std::upper_bound(moments.begin(), moments.end(), previousSeconds + kSameMoment);
    return first != moments.end() && *first <= seconds + kSameMoment;
}

SoundFeatures SoundAnalysis::Between(double previousSeconds, double seconds) const {
    SoundFeatures features;
    if (seconds < 0 || seconds > seconds_) return features;
    size_t ended = std::min(HopsEndedBy(seconds + levelAheadSeconds_), hops_.size());
    if (ended == 0) return features;
    const Hop& last = hops_[ended - 1];
    features.level = last.level;
    features.bass = last.bass;
    features.mid = last.mid;
    features.treble = last.treble;
    features.onset = Within(onsets_, previousSeconds, seconds);
    features.beat = Within(beats_, previousSeconds, seconds);
    return features;
}

double SoundAnalysis::TempoAt(double seconds) const {
    size_t ended = std::min(HopsEndedBy(seconds + levelAheadSeconds_), hops_.size());
    return ended > 0 ? hops_[ended - 1].tempo : 0;
}

}  // namespace player::sound
