/*
 * Builds test signals by adding hits, noise and tones to the samples of a Sound, typically one
 * from Silence. MixedHits and Pulse only list hits, so a test knows their moments; AddHits turns
 * the list into samples. Random values come from the caller's generator, so repeating a signal
 * takes the same seed and the same order of calls. Sums are not clamped and can leave -1..1.
 */
#include "testsupport/SoundSignals.h"

#include <algorithm>
#include <cmath>

namespace player::sound::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One hit's samples from its start: what each kind sounds like.
float HitSample(HitKind kind, double t, double pitch, std::mt19937& random) {
    std::uniform_real_distribution<float> noise(-1, 1);
    switch (kind) {
        case HitKind::Click:
            // Noise is drawn only during the first 2 ms, so later samples do not advance the
            // generator.
            return t < 0.002 ? noise(random) : 0;
        // The phase is the integral of the frequency 50 + 100 * exp(-t / 0.03): 150 Hz at the
        // start, about 87 Hz after 30 ms.
        case HitKind::Kick: {
            // A sine falling from 150 to 50 Hz, with a short noisy beater.
            double phase = 2 * kPi * (50 * t + 100 * 0.03 * (1 - std::exp(-t / 0.03)));
            return static_cast<float>(std::sin(phase) * std::exp(-t / 0.15) +
                                      (t < 0.005 ? 0.5 * noise(random) : 0));
        }
        case HitKind::Snare:
            return static_cast<float>((0.7 * noise(random) + 0.4 * std::sin(2 * kPi * 190 * t)) * std::exp(-t / 0.08));
        case HitKind::Pluck: {
            // Six harmonics fading, the higher ones faster, after a 2 ms rise.
            double sum = 0;
            // Harmonic h starts at 1/h and decays at 2.5 + h per second, so the first fades in
            // about 0.29 s and the sixth in 0.12 s.
            for (int h = 1; h <= 6; ++h) sum += std::sin(2 * kPi * pitch * h * t) / h * std::exp(-t * (2.5 + h));
            return static_cast<float>(0.6 * sum * std::min(1.0, t / 0.002));
        }
    }
    return 0;
}

}  // namespace

Sound Silence(double seconds, int sampleRate) {
    Sound sound;
    sound.sampleRate = sampleRate;
    sound.channels = 1;
    sound.samples.assign(static_cast<size_t>(seconds * sampleRate), 0.0f);
    return sound;
}

void AddHits(Sound& sound, const std::vector<Hit>& hits, std::mt19937& random) {
    const double pitches[] = {196, 262, 330, 392, 523, 659};
    for (const Hit& hit : hits) {
        // Drawn for every hit, though only a Pluck uses it.
        double pitch = pitches[random() % 6];
        size_t first = static_cast<size_t>(std::llround(hit.seconds * sound.sampleRate));
        // A hit lasts at most 1.5 s and is cut at the sound's end. One that starts beyond the end
        // adds nothing, as `last` is then below `first`.
        size_t last = std::min(sound.Frames(), first + static_cast<size_t>(1.5 * sound.sampleRate));
        for (size_t f = first; f < last; ++f) {
            float sample = hit.loudness * HitSample(hit.kind, double(f - first) / sound.sampleRate, pitch, random);
            for (int c = 0; c < sound.channels; ++c) sound.samples[f * sound.channels + c] += sample;
        }
    }
}

// The deviation of zero-mean noise is its RMS. Each sample gets its own value, so channels differ.
void AddNoise(Sound& sound, float rms, std::mt19937& random) {
    std::normal_distribution<float> noise(0, rms);
    for (float& sample : sound.samples) sample += noise(random);
}

// `amplitude` is the sine's peak: 0.1 gives an RMS of about 0.07. The channels get the same value.
void AddTone(Sound& sound, double hz, float amplitude) {
    for (size_t f = 0; f < sound.Frames(); ++f) {
        float sample = static_cast<float>(amplitude * std::sin(2 * kPi * hz * f / sound.sampleRate));
        for (int c = 0; c < sound.channels; ++c) sound.samples[f * sound.channels + c] += sample;
    }
}

std::vector<Hit> MixedHits(int count, double firstSeconds, std::mt19937& random) {
    std::uniform_real_distribution<double> gap(0.15, 0.4);
    std::uniform_real_distribution<float> loudness(0.3f, 1.0f);
    std::vector<Hit> hits;
    double at = firstSeconds;
    for (int i = 0; i < count; ++i) {
        // The cast relies on HitKind having four values from 0; a new kind needs the 4 changed.
        hits.push_back({at, static_cast<HitKind>(i % 4), loudness(random)});
        at += gap(random);
    }
    return hits;
}

std::vector<Hit> Pulse(double beatsPerMinute, double seconds, const std::vector<int>& missing,
                       const std::vector<int>& doubled, std::vector<double>& beats) {
    std::vector<Hit> hits;
    double period = 60 / beatsPerMinute;
    // Moments are multiplied out, not summed, so rounding does not build up. At 120 beats per
    // minute, 2 seconds hold beats 0 to 3, at 0, 0.5, 1 and 1.5.
    for (int beat = 0; beat * period < seconds; ++beat) {
        // Missing beats are recorded too, and `beats` is appended to, not cleared.
        beats.push_back(beat * period);
        if (std::find(missing.begin(), missing.end(), beat) == missing.end())
            hits.push_back({beat * period, HitKind::Kick, 0.9f});
        // Independent of `missing`: a beat in both lists gives only the half-beat hit.
        if (std::find(doubled.begin(), doubled.end(), beat) != doubled.end())
            hits.push_back({(beat + 0.5) * period, HitKind::Snare, 0.6f});
    }
    return hits;
}

}  // namespace player::sound::testing
