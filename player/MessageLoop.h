// The player's one message loop: every message of the UI thread passes here,
// the display window's WM_TIMER frames included.
#pragma once

namespace player {

struct LoopOptions {
    bool exitWithDisplay = false;  // end as soon as no display window is open
};

// Runs until WM_QUIT (the main window closed) or, with exitWithDisplay, until
// the display window is gone. Returns the exit code.
int RunMessageLoop(const LoopOptions& options);

}  // namespace player
