#include "player/stats/ProgressLine.h"

#include <io.h>

#include "common/FramePeriod.h"

namespace player {
namespace {

// Rewriting a terminal line ten times a second reads as live; a log gets one
// line a second.
constexpr double kTerminalInterval = 0.1;
constexpr double kLogInterval = 1.0;
// A render's speed and time left are said once its frames have been timed for
// this long: the first frames, which set the display and each scene up, make
// a wild estimate on their own.
constexpr double kRenderSettleSeconds = 3.0;

}  // namespace

std::string FormatProgress(uint64_t frames, uint64_t totalFrames, double elapsedSeconds) {
    char text[96];
    if (totalFrames > 0) {
        std::snprintf(text, sizeof text, "frame %llu/%llu  %.1f s", static_cast<unsigned long long>(frames),
                      static_cast<unsigned long long>(totalFrames), elapsedSeconds);
    } else {
        std::snprintf(text, sizeof text, "frame %llu  %.1f s", static_cast<unsigned long long>(frames),
                      elapsedSeconds);
    }
    return text;
}

std::string FormatRenderProgress(uint64_t frames, uint64_t totalFrames, double elapsedSeconds) {
    char text[128];
    int written = std::snprintf(text, sizeof text, "frame %llu/%llu  %.0f%%", static_cast<unsigned long long>(frames),
                                static_cast<unsigned long long>(totalFrames),
                                totalFrames ? 100.0 * frames / totalFrames : 100.0);
    if (frames > 0 && elapsedSeconds >= kRenderSettleSeconds) {
        double framesPerSecond = frames / elapsedSeconds;
        std::snprintf(text + written, sizeof text - written, "  %.1fx real time  %.0f s left",
                      framesPerSecond / kFramesPerSecond, (totalFrames - frames) / framesPerSecond);
    }
    return text;
}

ProgressLine::ProgressLine(std::FILE* out, bool terminal, uint64_t totalFrames, Format format)
    : out_(out), terminal_(terminal), totalFrames_(totalFrames), format_(format) {}

bool ProgressLine::IsTerminal(std::FILE* out) { return _isatty(_fileno(out)) != 0; }

void ProgressLine::Update(uint64_t frames, double elapsedSeconds) {
    double interval = terminal_ ? kTerminalInterval : kLogInterval;
    if (lastShown_ >= 0 && elapsedSeconds - lastShown_ < interval) return;
    lastShown_ = elapsedSeconds;
    Show(frames, elapsedSeconds);
}

void ProgressLine::Finish(uint64_t frames, double elapsedSeconds) {
    Show(frames, elapsedSeconds);
    if (terminal_) std::fputc('\n', out_);
    std::fflush(out_);
}

void ProgressLine::Show(uint64_t frames, double elapsedSeconds) {
    std::string text = format_(frames, totalFrames_, elapsedSeconds);
    if (terminal_) {
        // Pad over what a longer earlier line left behind.
        size_t shown = text.size();
        if (shown < lastLength_) text.append(lastLength_ - shown, ' ');
        lastLength_ = shown;
        std::fprintf(out_, "\r%s", text.c_str());
    } else {
        std::fprintf(out_, "%s\n", text.c_str());
    }
    std::fflush(out_);
}

}  // namespace player
