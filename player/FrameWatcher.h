// What the player does with each frame the display draws: counts and times
// it, writes every K-th one as a PNG file, picks the contact sheet's frames,
// shows the progress and says when the run is over. UI thread. (What the
// machine got on each tick is recorded by panel/Recording: "record" means
// ticks, and frames are watched and captured.)
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "player/capture/ContactSheet.h"
#include "player/files/OutputFile.h"
#include "player/song/Song.h"
#include "player/stats/ProgressLine.h"
#include "player/stats/Stopwatch.h"
#include "player/stats/TimingStats.h"

namespace player {

// One frame of the contact sheet: the first one drawn while the row last
// played is in [fromRow, toRow).
struct SheetPick {
    size_t fromRow;
    size_t toRow;
    std::string label;
};

// From the middle to the end of each of the song's ModeSpans entries, each
// labelled with the minutes and seconds into the song of its middle, its
// mode and its scene: "0:12 Mode 01: point swarm".
std::vector<SheetPick> SheetPicks(const Song& song);

// What the frames are for; empty or 0 fields ask for nothing.
struct FrameWatchSettings {
    uint64_t frameLimit = 0;
    std::string captureDir;
    uint64_t captureEvery = 1;
    std::string contactSheetPath;
    std::vector<SheetPick> sheetPicks;
    files::WriteRules writeRules;  // how the frames and the sheet are written
    bool showProgress = false;  // on stderr
};

class FrameWatcher {
public:
    // `rowPlayed` tells the song row last played; `clock` and it must outlive the watcher.
    FrameWatcher(FrameWatchSettings settings, const Stopwatch& clock, std::function<size_t()> rowPlayed);

    // For the message loop's afterFrame: false ends the run, when the frame
    // limit is reached, the contact sheet is written or writing failed (see Error).
    bool AfterFrame(HWND display, double milliseconds);
    // Ends the progress line.
    void Finish();

    uint64_t Frames() const { return frames_; }
    // From the start of the first frame to the end of the last; 0 before any frame.
    double FrameSeconds() const { return frames_ ? lastFrameEnd_ - firstFrameStart_ : 0; }
    const TimingCollector& FrameTimes() const { return frameTimes_; }
    uint64_t FramesWritten() const { return framesWritten_; }
    bool SheetWritten() const { return sheetWritten_; }
    const std::string& Error() const { return error_; }  // empty unless writing failed

private:
    bool PickForSheet(HWND display);

    FrameWatchSettings settings_;
    const Stopwatch& clock_;
    std::function<size_t()> rowPlayed_;
    ProgressLine progress_;
    TimingCollector frameTimes_;
    uint64_t frames_ = 0;
    double firstFrameStart_ = 0;
    double lastFrameEnd_ = 0;
    uint64_t framesWritten_ = 0;
    std::vector<SheetFrame> sheetFrames_;  // entry k: pick k's frame, or empty while not taken
    size_t sheetFramesTaken_ = 0;
    bool sheetWritten_ = false;
    std::string error_;
};

}  // namespace player
