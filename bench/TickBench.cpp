// The tick thread's cost while a take records and the meters are read: the
// demo song (125 ms ticks) against 30 s of drum hits, four rules on the
// reaction's 20 ms ticks, into the machine, a take and a tick log, with the
// UI thread's part played alongside (the meters and the values in force read
// every 5 ms, a change by hand every 50 ms, and the take stopped and started
// again every second, its file closed and renamed each time). The song's
// clock runs at four times real time. Prints the time of each tick (the
// transport's Advance that played it, on the tick thread) and the
// allocations a tick makes there. Usage, from the installable tree:
//   glintwheel-bench-ticks FOLDER   (the takes and the tick log are written into FOLDER and removed)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "player/react/ReactRules.h"
#include "player/run/FromOptions.h"
#include "player/sound/SoundStream.h"
#include "player/stats/Stopwatch.h"
#include "player/transport/TickThread.h"
#include "player/transport/TickWriter.h"
#include "testsupport/AllocationCount.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSongSeconds = 30;
constexpr double kClockSpeed = 4;

// Kicks and hats at 124 beats a minute over a little noise, mono, read as a stream.
class Drums final : public player::sound::SoundStream {
public:
    Drums() {
        std::mt19937 random(124);
        std::uniform_real_distribution<float> noise(-1, 1);
        const double beat = 60.0 / 124;
        samples_.resize(static_cast<size_t>(kSongSeconds * kRate));
        for (size_t f = 0; f < samples_.size(); ++f) {
            double t = static_cast<double>(f) / kRate, inBeat = std::fmod(t, beat), inHalf = std::fmod(t, beat / 2);
            double kick = std::sin(2 * 3.14159265 * (50 * inBeat + 3 * (1 - std::exp(-inBeat / 0.03)))) *
                          std::exp(-inBeat / 0.15);
            samples_[f] = static_cast<float>(0.5 * kick + 0.15 * noise(random) * std::exp(-inHalf / 0.02) +
                                             0.01 * noise(random));
        }
    }
    int SampleRate() const override { return kRate; }
    int Channels() const override { return 1; }
    uint64_t Frames() const override { return samples_.size(); }
    size_t Read(float* out, size_t frames) override {
        size_t count = std::min(frames, samples_.size() - read_);
        std::copy_n(samples_.data() + read_, count, out);
        read_ += count;
        return count;
    }

private:
    std::vector<float> samples_;
    size_t read_ = 0;
};

// The tick thread: as TickThread plays the transport, each Advance that
// plays a tick timed and its allocations counted.
struct TickThreadRun {
    player::Transport& transport;
    const player::TickSchedule& schedule;
    player::Stopwatch clock;
    std::vector<double> microseconds;
    uint64_t allocations = 0;
    std::atomic<bool> done{false};
};

DWORD WINAPI RunTicks(void* context) {
    auto& run = *static_cast<TickThreadRun*>(context);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    for (;;) {
        double now = run.clock.Seconds() * kClockSpeed;
        if (now >= kSongSeconds) break;
        uint64_t next = run.schedule.Next().number;
        player::Stopwatch tick;
        CountAllocations(true);
        double due = run.transport.Advance(now, player::Lateness::CatchUp);
        CountAllocations(false);
        if (run.schedule.Next().number != next) run.microseconds.push_back(tick.Seconds() * 1e6);
        double waitMs = std::ceil((due - run.clock.Seconds() * kClockSpeed) / kClockSpeed * 1000);
        if (waitMs > 0) Sleep(static_cast<DWORD>(waitMs));
    }
    run.allocations = AllocationsCounted();
    run.done = true;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: glintwheel-bench-ticks FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    host::MachineLibrary library;
    std::string error;
    if (!library.Load("Gear/Generators/Glintwheel.dll", error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const host::MachineDescription& description = library.Description();
    player::ReadResult<player::Song> song = player::LoadSong("demo.song", host::ParametersOf(description));
    if (!song.Ok()) {
        std::fprintf(stderr, "demo.song: %s\n", song.ErrorText().c_str());
        return 1;
    }
    Drums drums;
    player::sound::SoundAnalysis analysis(drums);
    std::vector<player::react::RuleText> texts;
    for (const char* rule : {"Red=level:00-FE", "Green=bass:00-FE", "Trigger1=onset", "Mode=beat:01-06"})
        texts.push_back({"--react", rule});
    std::vector<std::string> errors;
    player::react::Reaction reaction(player::react::ParseRules(texts, description, errors));

    host::HostCallbacks callbacks;
    host::HostedMachine machine(library, callbacks);
    machine.Init();
    player::TickExchange exchange(description);
    player::Recording take(host::ParametersOf(description), "the tick benchmark", exchange);
    player::TickLog log;
    const std::string logPath = folder + "/ticks.txt", takePath = folder + "/take.song";
    player::files::WriteRules replacing;
    replacing.existing = player::files::Existing::Replace;
    if (!log.Open(logPath, replacing, error) ||
        !take.Start(takePath, player::Recording::Existing::Replace, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    player::Options options;
    player::TickSchedule schedule = player::ScheduleFor(options, *song.value, true);
    player::TickWriter writer(exchange, take, &log);
    player::TickPipeline pipeline(&*song.value, description.numGlobalParameters, &analysis, reaction, exchange,
                                  schedule.ReactionTempo(), {&machine, nullptr});
    player::Transport transport(schedule, pipeline);

    TickThreadRun run{transport, schedule, {}, {}, 0, {}};
    run.microseconds.reserve(static_cast<size_t>(kSongSeconds * 100));
    HANDLE thread = CreateThread(nullptr, 0, RunTicks, &run, 0, nullptr);

    // The UI thread's part.
    uint64_t takes = 1;
    player::Stopwatch wall;
    for (int step = 0; !run.done; ++step) {
        Sleep(5);
        player::FeatureReading reading = exchange.Features();
        player::PlayPosition position = exchange.Position();
        std::vector<int32_t> values = exchange.ValuesInForce();
        player::Recording::Status status = take.Look();
        if (step % 10 == 0) exchange.Change(1, (step / 10) % 2 ? 0x40 : 0x80);
        if (step % 200 == 199) {
            take.Stop();
            if (!take.Start(takePath, player::Recording::Existing::Replace, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                break;
            }
            ++takes;
        }
        (void)reading, (void)position, (void)values, (void)status;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    double wallSeconds = wall.Seconds();
    take.Stop();
    machine.Delete();
    std::remove(takePath.c_str());

    std::vector<double> ticks = run.microseconds;
    std::sort(ticks.begin(), ticks.end());
    double mean = 0;
    for (double us : ticks) mean += us / ticks.size();
    std::printf("| figure | value |\n|---|---|\n");
    std::printf("| song time | %.0f s at %.0fx real time (%.1f s of wall time), the demo's 125 ms ticks and the "
                "reaction's 20 ms ones |\n", kSongSeconds, kClockSpeed, wallSeconds);
    std::printf("| ticks | %zu; %llu takes, each stopped and its file closed and renamed while the "
                "ticks ran |\n", ticks.size(), static_cast<unsigned long long>(takes));
    std::printf("| a tick's time | mean %.1f us, median %.1f us, 99th percentile %.1f us, worst %.1f us |\n", mean,
                ticks[ticks.size() / 2], ticks[ticks.size() * 99 / 100], ticks.back());
    std::printf("| allocations on the tick thread | %llu, %.2f a tick |\n",
                static_cast<unsigned long long>(run.allocations), double(run.allocations) / ticks.size());
    return 0;
}
