/*
 * Checks the timing summaries, the stats line made from them and the progress line shown during a
 * run. Times are passed in as plain numbers, so no test waits on a real clock. The text of the
 * progress line is captured in a temporary file and compared character by character.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "player/stats/ProgressLine.h"
#include "player/stats/TimingStats.h"

namespace player {
namespace {

TEST(TimingCollector, MedianPercentileAndMaximum) {
    TimingCollector times;
    for (int i = 100; i >= 1; --i) times.Add(i);  // order of arrival does not matter
    TimingSummary summary = times.Summarize();
    EXPECT_EQ(summary.count, 100u);
    // The median is one of the times added, not the mean of the middle two, which would be 50.5
    // here.
    EXPECT_EQ(summary.median, 50);
    EXPECT_EQ(summary.p99, 99);
    EXPECT_EQ(summary.max, 100);

    TimingCollector one;
    one.Add(7.5);
    TimingSummary single = one.Summarize();
    EXPECT_EQ(single.median, 7.5);
    EXPECT_EQ(single.p99, 7.5);
    EXPECT_EQ(TimingCollector().Summarize().count, 0u);
}

TEST(StatsLine, ParsesBackAndShowsMissingTimes) {
    TimingCollector frames, ticks;
    // One slow frame among 500 must show in the maximum and leave the median alone.
    for (int i = 0; i < 500; ++i) frames.Add(i == 499 ? 35.25 : 1.5);
    ticks.Add(0.0126);
    std::string line = FormatStatsLine(500, 10.0, frames.Summarize(), ticks.Summarize());
    unsigned long long frameCount = 0, tickCount = 0;
    double seconds, fps, frameMedian, frameP99, frameMax, tickMedian, tickP99, tickMax;
    // sscanf returns how many fields it converted, so 10 means that the line matched up to its
    // last number. With fewer, some of the variables below would be unset.
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "stats: frames=%llu seconds=%lf fps=%lf frame_ms median=%lf p99=%lf max=%lf ticks=%llu "
                          "tick_ms median=%lf p99=%lf max=%lf",
                          &frameCount, &seconds, &fps, &frameMedian, &frameP99, &frameMax, &tickCount, &tickMedian,
                          &tickP99, &tickMax),
              10)
        << line;
    EXPECT_EQ(frameCount, 500u);
    EXPECT_DOUBLE_EQ(fps, 50);
    EXPECT_DOUBLE_EQ(frameMedian, 1.5);
    EXPECT_DOUBLE_EQ(frameMax, 35.25);
    EXPECT_EQ(tickCount, 1u);
    EXPECT_DOUBLE_EQ(tickMax, 0.013);  // three decimals: ticks take microseconds

    // No time has passed, yet the rate must read 0.00; summaries without any times show dashes.
    EXPECT_EQ(FormatStatsLine(0, 0, {}, {}),
              "stats: frames=0 seconds=0.00 fps=0.00 frame_ms median=- p99=- max=- ticks=0 tick_ms median=- p99=- "
              "max=-");
}

// A scratch file standing in for the terminal or the log.
class Output {
public:
    // tmpfile returns null when it fails, so each test asserts File() before writing.
    Output() : file_(std::tmpfile()) {}
    ~Output() {
        if (file_) std::fclose(file_);
    }
    std::FILE* File() const { return file_; }
    std::string Text() const {
        // A stream needs repositioning between writing and reading. Reading to the end leaves it
        // there, ready for more output.
        std::rewind(file_);
        std::string text;
        // c is an int so that EOF stays distinct from every byte value.
        for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    std::FILE* file_;
};

TEST(ProgressLine, RewritesATerminalLineAtMostTenTimesASecond) {
    Output terminal;
    ASSERT_TRUE(terminal.File());
    ProgressLine progress(terminal.File(), true, 500);
    progress.Update(10, 0.5);
    progress.Update(11, 0.5625);  // too soon: not shown
    // 0.1875 s after the last line shown, so it is due; 0.6875 is rounded to 0.7.
    progress.Update(12, 0.6875);
    progress.Finish(500, 10.0);
    EXPECT_EQ(terminal.Text(), "\rframe 10/500  0.5 s\rframe 12/500  0.7 s\rframe 500/500  10.0 s\n");

    // A shorter line blanks out what the longer one before it left.
    Output shorter;
    ASSERT_TRUE(shorter.File());
    ProgressLine shrinking(shorter.File(), true, 0);
    shrinking.Update(1, 100.0);
    // The first line has 16 characters and this one 14, hence two blanks. A total of 0 leaves out
    // the "/total" part.
    shrinking.Finish(2, 9.0);
    EXPECT_EQ(shorter.Text(), "\rframe 1  100.0 s\rframe 2  9.0 s  \n");
}

TEST(ProgressLine, WritesALineASecondToALog) {
    Output log;
    ASSERT_TRUE(log.File());
    ProgressLine progress(log.File(), false, 0);
    // At 32 frames a second, frame 33 is the first a full second after frame 1, and frame 65 the
    // next. Frame 80 comes too early for a line, so Finish writes it.
    for (int frame = 1; frame <= 80; ++frame) progress.Update(frame, frame / 32.0);
    progress.Finish(80, 2.5);
    EXPECT_EQ(log.Text(), "frame 1  0.0 s\nframe 33  1.0 s\nframe 65  2.0 s\nframe 80  2.5 s\n");
}

}  // namespace
}  // namespace player
