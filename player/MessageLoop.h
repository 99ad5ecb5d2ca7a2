// The player's one message loop: every message of the UI thread passes here,
// the display window's WM_TIMER frames included.
#pragma once

#include <windows.h>

#include <functional>

#include "player/report/Report.h"

namespace player {

struct LoopOptions {
    bool exitWithDisplay = false;  // end as soon as no display window is open
    // Called after each frame the display drew, that is each of its timer
    // messages that left the window open, with how long the message took in
    // milliseconds. Returning false ends the loop. UI thread.
    std::function<bool(HWND display, double milliseconds)> afterFrame;
    // Sees every message first; true when it handled the message, which is
    // then neither translated nor dispatched (a window's keys, dialog keys).
    std::function<bool(MSG& message)> preTranslate;
};

// Runs until WM_QUIT (the main window closed), until afterFrame asks to stop
// or, with exitWithDisplay, until the display window is gone: Done, or
// Failure when the queue could not be read.
ExitCode RunMessageLoop(const LoopOptions& options);

}  // namespace player
