// The sound's costs on one core: a 4-minute stereo 44.1 kHz track (a drum
// loop at 124 beats a minute, a bass line, plucked chords and noise) written
// as a 16-bit WAV, once or over and over (30 times: two hours), then read
// and analysed a block at a time, and played against four rules tick by
// tick. Usage:
//   glintwheel-bench-sound write WAV_PATH [REPEATS]   writes the track REPEATS times over (default 1)
//   glintwheel-bench-sound analyse WAV_PATH           reads, analyses and reacts: a Markdown table row a step
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "player/host/MachineHost.h"
#include "player/react/Reaction.h"
#include "player/sound/SoundAnalysis.h"
#include "player/sound/WavReader.h"
#include "player/stats/Stopwatch.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTrackSeconds = 240;
constexpr double kPi = 3.14159265358979323846;

// Two channels of a drum loop with a bass line and chords, as 16-bit samples.
std::vector<int16_t> Track(double seconds) {
    // A fixed seed, so that each run with the same length builds the same track.
    std::mt19937 random(124);
    std::uniform_real_distribution<float> noise(-1, 1);
    const double beat = 60.0 / 124;
    // Bass notes in hertz, one a bar. A beat is 60 / 124 = 0.484 s and a bar four of them, so the
    // pattern repeats about every 7.74 s.
    const double roots[] = {55, 55, 65.4, 49};
    size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<int16_t> samples(2 * frames);
    for (size_t f = 0; f < frames; ++f) {
        double t = static_cast<double>(f) / kRate;
        double inBeat = std::fmod(t, beat), inHalf = std::fmod(t, beat / 2);
        int bar = static_cast<int>(t / (4 * beat)) % 4;
        int beatNumber = static_cast<int>(t / beat) % 4;
        // The phase is in turns, so its slope is the pitch: 50 + (3 / 0.03) * exp(-inBeat / 0.03),
        // which falls from 150 Hz at the beat towards 50 Hz.
        double kick = std::sin(2 * kPi * (50 * inBeat + 3 * (1 - std::exp(-inBeat / 0.03)))) * std::exp(-inBeat / 0.15);
        // Sounds on the second and fourth beats of a bar; noise is drawn for it only there.
        double snare = beatNumber % 2 ? noise(random) * std::exp(-inBeat / 0.08) * 0.5 : 0;
        double hat = noise(random) * std::exp(-inHalf / 0.02) * 0.15;
        double bass = std::sin(2 * kPi * roots[bar] * t) * 0.3;
        double chord = 0;
        // Three notes over twice the root: for 55 Hz they are 220, 277.2 and 330 Hz.
        for (double ratio : {2.0, 2.52, 3.0}) chord += std::sin(2 * kPi * roots[bar] * 2 * ratio * t);
        chord *= 0.08 * std::exp(-std::fmod(t, 2 * beat) / 0.4);
        // The chord has opposite signs in the two channels, so it cancels if they are summed to
        // mono.
        double left = 0.5 * kick + snare + hat + bass + chord, right = 0.5 * kick + snare + 0.7 * hat + bass - chord;
        // At their peaks the parts add up to at most 0.5 + 0.5 + 0.15 + 0.3 + 0.24 = 1.69, so the
        // halving keeps them within 0.845 and the clamp is only a guard for the cast.
        samples[2 * f] = static_cast<int16_t>(std::clamp(left * 0.5, -1.0, 1.0) * 32767);
        samples[2 * f + 1] = static_cast<int16_t>(std::clamp(right * 0.5, -1.0, 1.0) * 32767);
    }
    return samples;
}

// The track `repeats` times over, written a track at a time: two hours are 1.27 GB.
bool WriteWav(const std::string& path, int repeats) {
    const std::vector<int16_t> samples = Track(kTrackSeconds);
    auto little = [](std::ofstream& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
    };
    const uint64_t trackBytes = samples.size() * 2, dataBytes = trackBytes * repeats;
    if (36 + dataBytes > UINT32_MAX) return false;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    little(out, static_cast<uint32_t>(36 + dataBytes), 4);
    out.write("WAVEfmt ", 8);
    for (uint32_t value : {16u, 1u | 2u << 16, static_cast<uint32_t>(kRate), kRate * 4u, 4u | 16u << 16})
        little(out, value, 4);
    out.write("data", 4);
    little(out, static_cast<uint32_t>(dataBytes), 4);
    for (int i = 0; i < repeats; ++i) out.write(reinterpret_cast<const char*>(samples.data()), trackBytes);
    return static_cast<bool>(out);
}

int Analyse(const std::string& path) {
    // The analysis reads the file as it goes, a block at a time.
    player::Stopwatch analysing;
    player::sound::WavOpening opened = player::sound::OpenWav(path);
    if (!opened.Ok()) {
        std::fprintf(stderr, "%s\n", opened.ErrorText().c_str());
        return 1;
    }
    player::sound::SoundAnalysis analysis(**opened.value);
    const double analysisSeconds = analysing.Seconds();
    const double seconds = analysis.Seconds();

    host::MachineLibrary library;
    std::string error;
    if (!library.Load("Gear/Generators/Glintwheel.dll", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<player::react::RuleText> texts;
    for (const char* rule : {"Red=level:00-FE", "Param1=bass:0000-03E8", "Trigger1=onset", "Mode=beat:01-06"})
        texts.push_back({"--react", rule});
    std::vector<std::string> errors;
    player::react::Reaction reaction(player::react::ParseRules(texts, library.Description(), errors));
    player::SongRow row(library.Description().numGlobalParameters);
    const double tick = 0.02;
    size_t ticks = static_cast<size_t>(std::min(seconds, kTrackSeconds) / tick);
    std::vector<double> tickMicroseconds;
    size_t fired = 0;
    for (size_t i = 0; i < ticks; ++i) {
        player::Stopwatch one;
        player::sound::SoundFeatures features = analysis.Between((i - 1.0) * tick, i * tick);
        reaction.Apply(&features, row);
        tickMicroseconds.push_back(one.Seconds() * 1e6);
        fired += features.onset;
    }
    std::sort(tickMicroseconds.begin(), tickMicroseconds.end());
    double mean = 0;
    for (double us : tickMicroseconds) mean += us / ticks;

    std::printf("| read and analyse the WAV (%.0f s, stereo, 44.1 kHz, 16-bit) | %.3f s (%.0fx real time): "
                "%zu hits, %.1f beats a minute (the loop's 124) |\n",
                seconds, analysisSeconds, seconds / analysisSeconds, analysis.OnsetSeconds().size(),
                analysis.TempoAt(seconds / 2));
    std::printf("| react, four rules, a tick of 20 ms | mean %.2f us, median %.2f us, max %.2f us "
                "(%zu ticks, %zu with a hit) |\n",
                mean, tickMicroseconds[ticks / 2], tickMicroseconds.back(), ticks, fired);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "write") {
        const int repeats = argc > 3 ? std::atoi(argv[3]) : 1;
        if (repeats < 1 || !WriteWav(argv[2], repeats)) {
            std::fprintf(stderr, "cannot write %s (%d times the track)\n", argv[2], repeats);
            return 1;
        }
        return 0;
    }
    if (mode == "analyse") return Analyse(argv[2]);
    std::fprintf(stderr, "usage: glintwheel-bench-sound write WAV_PATH [REPEATS] | analyse WAV_PATH\n");
    return 2;
}
