// The line that shows a run's progress on the terminal: frame count and
// elapsed time, rewritten in place on a terminal, a plain line now and then
// anywhere else (a log keeps every line).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace player {

// "frame 120/500  2.4 s", or "frame 120  2.4 s" when the run has no end.
std::string FormatProgress(uint64_t frames, uint64_t totalFrames, double elapsedSeconds);

// "frame 120/5000  2%  3.1x real time  26 s left": a render of 50 frames a
// second of song time; the speed and the time left only once the frames have
// been timed for a few seconds.
std::string FormatRenderProgress(uint64_t frames, uint64_t totalFrames, double elapsedSeconds);

class ProgressLine {
public:
    // What the line says, from the frames done, the total and the seconds elapsed.
    using Format = std::string (*)(uint64_t frames, uint64_t totalFrames, double elapsedSeconds);

    // `totalFrames` 0: the run has no set end.
    ProgressLine(std::FILE* out, bool terminal, uint64_t totalFrames, Format format = FormatProgress);
    // Whether `out` is a terminal or a console.
    static bool IsTerminal(std::FILE* out);

    // Shows the progress if enough time has passed since it was last shown.
    void Update(uint64_t frames, double elapsedSeconds);
    // Shows the final count and ends the line.
    void Finish(uint64_t frames, double elapsedSeconds);

private:
    void Show(uint64_t frames, double elapsedSeconds);

    std::FILE* out_;
    bool terminal_;
    uint64_t totalFrames_;
    Format format_;
    double lastShown_ = -1;
    size_t lastLength_ = 0;  // on a terminal: the length to blank out
};

}  // namespace player
