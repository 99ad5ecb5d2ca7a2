// The song's clock while a sound plays, against a sound device the tests
// stand in for: the ticks follow the device's count of samples played, wait
// while it stands still, catch up when it jumps, and go on by the
// performance counter once the sound is over or the device fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "player/TickThread.h"
#include "player/sound/SoundClock.h"
#include "player/stats/Stopwatch.h"

namespace player {
namespace {

constexpr int kRate = 1000;  // frames a second: a frame a millisecond

// A device whose count the test sets; the tick thread asks it.
struct StandInDevice {
    std::atomic<uint64_t> frames{0};
    std::atomic<bool> answers{true};
    std::atomic<uint64_t> asked{0};
    sound::SoundClock::PlayedFrames Count() {
        return [this](uint64_t& played) {
            ++asked;
            played = frames;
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

TEST(SoundClock, CountsTheDevicesFramesHoldsWhileItStandsAndNeverStepsBack) {
    StandInDevice device;
    HandClock stopwatch;
    sound::SoundClock clock(device.Count(), kRate, 60 * kRate, stopwatch.Reader());
    EXPECT_DOUBLE_EQ(clock.Seconds(), 0);
    device.frames = 2500;
    EXPECT_DOUBLE_EQ(clock.Seconds(), 2.5);
    stopwatch.seconds = 10;  // the device stands still: so does the clock
    EXPECT_DOUBLE_EQ(clock.Seconds(), 2.5);
    device.frames = 2400;  // a count that goes back is not believed
    EXPECT_DOUBLE_EQ(clock.Seconds(), 2.5);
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
        sound::SoundClock clock(device.Count(), kRate, 5 * kRate, stopwatch.Reader());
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
template <typename Condition>
bool WaitFor(Condition condition) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 60000; Sleep(1))
        if (condition()) return true;
    return false;
}

TEST(SoundClock, TicksFollowTheDevicesPosition) {
    StandInDevice device;
    Stopwatch stopwatch;
    sound::SoundClock clock(device.Count(), kRate, 3 * kRate, [&] { return stopwatch.Seconds(); });
    constexpr double kTick = 0.1;
    std::mutex lock;
    std::vector<double> dues, heard;  // each tick's moment, and the device's position when it played
    auto tick = [&](double due) {
        std::lock_guard<std::mutex> hold(lock);
        dues.push_back(due);
        heard.push_back(static_cast<double>(device.frames) / kRate);
    };
    auto ticks = [&] {
        std::lock_guard<std::mutex> hold(lock);
        return dues.size();
    };
    {
        TickThread thread(SteadyTicks(tick, kTick, true), [&] { return clock.Seconds(); });
        // The device has played 0.35 s: the ticks at 0, 0.1, 0.2 and 0.3, and
        // no more however often the tick thread looks.
        device.frames = 350;
        ASSERT_TRUE(WaitFor([&] { return ticks() == 4; }));
        uint64_t asked = device.asked;
        ASSERT_TRUE(WaitFor([&] { return device.asked > asked + 6; }));
        EXPECT_EQ(ticks(), 4u);
        // A jump to 1.05 s: every tick up to 1.0, each at its own moment.
        device.frames = 1050;
        ASSERT_TRUE(WaitFor([&] { return ticks() == 11; }));
        asked = device.asked;
        ASSERT_TRUE(WaitFor([&] { return device.asked > asked + 6; }));
        EXPECT_EQ(ticks(), 11u);
        // The device stops answering: the performance counter carries the ticks on.
        device.answers = false;
        ASSERT_TRUE(WaitFor([&] { return ticks() > 12; }));
    }
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_NEAR(dues[i], i * kTick, 1e-9);
        EXPECT_GE(heard[i] + 1e-9, dues[i]) << "tick " << i << " played before the device reached it";
    }
}

}  // namespace
}  // namespace player
