// The song's clock while a sound plays, against a sound device the tests
// stand in for: the ticks follow the device's count of samples played from
// its first frame, run on between its counts for at most a period, wait
// while it stands still, catch up when it jumps, and go on by the
// performance counter once the sound is over or the device fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

#include "player/sound/SoundClock.h"
#include "player/stats/Stopwatch.h"
#include "player/stats/TickLog.h"
#include "player/transport/TickThread.h"
#include "player/transport/TickWriter.h"
#include "testsupport/Polling.h"

namespace player {
namespace {

constexpr int kRate = 1000;        // frames a second: a frame a millisecond
constexpr double kPeriod = 0.010;  // the device counts every 10 ms

// A device whose count, and how long before the question it made it, the
// test sets; the tick thread asks it.
struct StandInDevice {
    std::atomic<uint64_t> frames{0};
    std::atomic<double> secondsAgo{0};
    std::atomic<bool> answers{true};
    std::atomic<uint64_t> asked{0};
    sound::SoundClock::PlayedFrames Count() {
        return [this](sound::SoundClock::Count& count) {
            ++asked;
            count = {frames, secondsAgo};
            return answers.load();
        };
    }
};

// A settable stopwatch for the clock's own tests.
struct HandClock {
    double seconds = 0;
    std::function<double()> Reader() {
        return [this] { return seconds; };
    }
};

TEST(SoundClock, StartsWithTheFirstFramePlayedCountsTheDevicesFramesAndNeverStepsBack) {
    StandInDevice device;
    HandClock stopwatch;
    sound::SoundClock clock(device.Count(), kRate, 60 * kRate, kPeriod, stopwatch.Reader());
    EXPECT_DOUBLE_EQ(clock.Seconds(), 0);
    stopwatch.seconds = 0.8;  // the device has not played a frame yet: the clock waits for it
    EXPECT_DOUBLE_EQ(clock.Seconds(), 0);
    stopwatch.seconds = 1;
    device.frames = 2500;
    EXPECT_DOUBLE_EQ(clock.Seconds(), 2.5);
    stopwatch.seconds = 1.004;  // between two counts the sound plays on
    EXPECT_NEAR(clock.Seconds(), 2.504, 1e-9);
    stopwatch.seconds = 10;  // the device stands still: the clock a period after its count
    EXPECT_NEAR(clock.Seconds(), 2.5 + kPeriod, 1e-9);
    device.frames = 2505;  // a count behind the clock does not move it back
    EXPECT_NEAR(clock.Seconds(), 2.5 + kPeriod, 1e-9);
    device.frames = 2400;
    EXPECT_NEAR(clock.Seconds(), 2.5 + kPeriod, 1e-9);
}

TEST(SoundClock, ACountMadeBeforeTheQuestionIsThatMuchOlder) {
    StandInDevice device;
    HandClock stopwatch;
    sound::SoundClock clock(device.Count(), kRate, 60 * kRate, kPeriod, stopwatch.Reader());
    stopwatch.seconds = 3;
    device.frames = 1000;
    device.secondsAgo = 0.006;
    EXPECT_NEAR(clock.Seconds(), 1.006, 1e-9);
    stopwatch.seconds = 3.003;
    EXPECT_NEAR(clock.Seconds(), 1.009, 1e-9);
}

TEST(SoundClock, GoesOnByThePerformanceCounterPastTheEndOrWhenTheDeviceFails) {
    struct Case {
        const char* what;
        uint64_t lastFrames;  // the device's last answer
        bool failsAfter;
        double clockThen;     // the clock at that answer, and 2 s later
    };
    const Case cases[] = {
        {"the sound is over", 5000, false, 5.0},
        {"the count runs past the end", 5100, false, 5.0},
        {"the device fails", 3000, true, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInDevice device;
        HandClock stopwatch;
        sound::SoundClock clock(device.Count(), kRate, 5 * kRate, kPeriod, stopwatch.Reader());
        stopwatch.seconds = 7;
        device.frames = c.lastFrames;
        EXPECT_DOUBLE_EQ(clock.Seconds(), c.clockThen);
        device.answers = !c.failsAfter;
        stopwatch.seconds = 9;
        EXPECT_DOUBLE_EQ(clock.Seconds(), c.clockThen + 2);
    }
}


// Waits, without a time limit that could fail on a busy machine, up to a
// minute as a guard against a hang.
bool WaitAMinuteFor(const std::function<bool()>& done) { return PollUntil(done, 60000, 1); }

TEST(SoundClock, TicksFollowTheDevicesPosition) {
    StandInDevice device;
    Stopwatch stopwatch;
    sound::SoundClock clock(device.Count(), kRate, 3 * kRate, kPeriod, [&] { return stopwatch.Seconds(); });
    constexpr int kTickMs = 100;
    // The clock as the tick thread reads it, and the device's position at each reading.
    std::mutex lock;
    std::vector<std::pair<double, double>> readings;
    auto read = [&] {
        double seconds = clock.Seconds();
        std::lock_guard<std::mutex> hold(lock);
        readings.push_back({seconds, static_cast<double>(device.frames) / kRate});
        return seconds;
    };
    // Ticks of no machine's, logged: each one's moment, and the clock when it played.
    const char* logPath = "sound-clock-ticks.txt";
    {
        TickLog log;
        std::string error;
        files::WriteRules replacing;
        replacing.existing = files::Existing::Replace;
        ASSERT_TRUE(log.Open(logPath, replacing, error)) << error;
        const host::MachineDescription noParameters{};
        TickExchange exchange(noParameters);
        Recording noTake({}, "", exchange);
        TickWriter writer(exchange, noTake, &log);
        react::Reaction reaction;
        TickSchedule schedule(kTickMs, NearestTempo(kTickMs / 1000.0));
        TickPipeline pipeline(nullptr, 0, nullptr, reaction, exchange, std::nullopt, {});
        Transport transport(schedule, pipeline);
        auto ticked = [&] { return exchange.Position().ticks; };
        {
            TickThread thread(transport, Lateness::CatchUp, read);
            // The device has played 0.35 s: the ticks at 0, 0.1, 0.2 and 0.3, and
            // no more however often the tick thread looks (the clock runs on
            // from the count to 0.36 s at most).
            device.frames = 350;
            ASSERT_TRUE(WaitAMinuteFor([&] { return ticked() == 4; }));
            uint64_t asked = device.asked;
            ASSERT_TRUE(WaitAMinuteFor([&] { return device.asked > asked + 6; }));
            EXPECT_EQ(ticked(), 4u);
            // A jump to 1.05 s: every tick up to 1.0, each at its own moment.
            device.frames = 1050;
            ASSERT_TRUE(WaitAMinuteFor([&] { return ticked() == 11; }));
            asked = device.asked;
            ASSERT_TRUE(WaitAMinuteFor([&] { return device.asked > asked + 6; }));
            EXPECT_EQ(ticked(), 11u);
            // The device stops answering: the performance counter carries the ticks on.
            device.answers = false;
            ASSERT_TRUE(WaitAMinuteFor([&] { return ticked() > 12; }));
        }
        writer.Drain();
        ASSERT_TRUE(log.Close(error)) << error;
    }
    std::ifstream lines(logPath);
    std::string heading;
    std::getline(lines, heading);
    for (size_t i = 0; i < 11; ++i) {
        double number, due, played, counter;
        ASSERT_TRUE(lines >> number >> due >> played >> counter);
        EXPECT_NEAR(due, i * kTickMs / 1000.0, 1e-9);
        // The device's position at the reading the tick played at (the log keeps microseconds).
        auto reading = std::find_if(readings.begin(), readings.end(), [&](const std::pair<double, double>& r) {
            return std::fabs(r.first - played) < 1e-6;
        });
        ASSERT_NE(reading, readings.end()) << "tick " << i;
        EXPECT_GE(reading->second + kPeriod + 1e-9, due)
            << "tick " << i << " played more than a period before the device reached it";
    }
    lines.close();
    std::remove(logPath);
}

// With the picture set later than the sound the song's clock starts below
// 0: the first tick waits for its moment instead of playing at once.
TEST(SoundClock, ASongSetLaterThanTheSoundWaitsForItsFirstMoment) {
    std::atomic<double> clock{-0.1};
    const host::MachineDescription noParameters{};
    TickExchange exchange(noParameters);
    react::Reaction reaction;
    TickSchedule schedule(50, NearestTempo(0.05));
    TickPipeline pipeline(nullptr, 0, nullptr, reaction, exchange, std::nullopt, {});
    Transport transport(schedule, pipeline);
    auto ticks = [&] { return exchange.Position().ticks; };
    TickThread thread(transport, Lateness::CatchUp, [&] { return clock.load(); });
    Sleep(50);
    EXPECT_EQ(ticks(), 0u);
    clock = 0.001;
    ASSERT_TRUE(WaitAMinuteFor([&] { return ticks() > 0; }));
    EXPECT_EQ(ticks(), 1u);  // the tick at 0, and the next not before 0.05
}

}  // namespace
}  // namespace player
