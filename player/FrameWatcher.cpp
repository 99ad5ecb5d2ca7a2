#include "player/FrameWatcher.h"

#include <cstdio>

#include "player/capture/Capture.h"
#include "player/song/SceneNames.h"

namespace player {
namespace {

// The sheet's layout: four frames to a row, each 320 pixels wide.
constexpr int kSheetColumns = 4;
constexpr int kSheetCellWidth = 320;

}  // namespace

std::vector<SheetPick> SheetPicks(const Song& song) {
    std::vector<SheetPick> picks;
    for (const ModeSpan& span : ModeSpans(song)) {
        size_t middle = span.firstRow + span.rowCount / 2;
        // The moment in the song tells apart a scene that comes back (the demo's blank intro and outro).
        auto seconds = static_cast<unsigned>(SecondsBefore(song, middle));
        char label[64];
        std::snprintf(label, sizeof label, "%u:%02u Mode %02X: %s", seconds / 60, seconds % 60,
                      static_cast<unsigned>(span.mode), SceneName(span.mode));
        picks.push_back({middle, span.firstRow + span.rowCount, label});
    }
    return picks;
}

// settings_ is declared before progress_ and sheetFrames_, so both can read it once the parameter
// has been moved from. Without a sheet path sheetFrames_ stays empty, which turns the sheet off in
// AfterFrame.
FrameWatcher::FrameWatcher(FrameWatchSettings settings, const Stopwatch& clock, std::function<size_t()> rowPlayed)
    : settings_(std::move(settings)),
      clock_(clock),
      rowPlayed_(std::move(rowPlayed)),
      progress_(stderr, ProgressLine::IsTerminal(stderr), settings_.frameLimit),
      sheetFrames_(settings_.contactSheetPath.empty() ? 0 : settings_.sheetPicks.size()) {}

bool FrameWatcher::AfterFrame(HWND display, double milliseconds) {
    lastFrameEnd_ = clock_.Seconds();
    if (frames_++ == 0) firstFrameStart_ = lastFrameEnd_ - milliseconds / 1000;
    frameTimes_.Add(milliseconds);
    if (settings_.showProgress) progress_.Update(frames_, FrameSeconds());

    if (!settings_.captureDir.empty() && frames_ % settings_.captureEvery == 0) {
        Image image;
        if (!CaptureClientArea(display, image, error_) ||
            !WritePng(settings_.captureDir + "/" + CaptureFileName(frames_), image, settings_.writeRules, error_))
            return false;
        ++framesWritten_;
    }
    if (!sheetFrames_.empty() && !PickForSheet(display)) return false;
    return settings_.frameLimit == 0 || frames_ < settings_.frameLimit;
}

// Takes this frame for every pick whose rows are playing; writes the sheet
// once every pick has its frame. False when the sheet is written or failed.
bool FrameWatcher::PickForSheet(HWND display) {
    size_t row = rowPlayed_();
    for (size_t k = 0; k < sheetFrames_.size(); ++k) {
        const SheetPick& pick = settings_.sheetPicks[k];
        if (sheetFrames_[k].frame.width > 0 || row < pick.fromRow || row >= pick.toRow) continue;
        if (!CaptureClientArea(display, sheetFrames_[k].frame, error_)) return false;
        sheetFrames_[k].label = pick.label;
        ++sheetFramesTaken_;
    }
    if (sheetFramesTaken_ < sheetFrames_.size()) return true;
    sheetWritten_ = WritePng(settings_.contactSheetPath,
                             ComposeContactSheet(sheetFrames_, kSheetColumns, kSheetCellWidth),
                             settings_.writeRules, error_);
    return false;
}

void FrameWatcher::Finish() {
    if (settings_.showProgress) progress_.Finish(frames_, FrameSeconds());
}

}  // namespace player
