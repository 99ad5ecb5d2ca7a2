#include "player/MessageLoop.h"

#include "player/DisplayLookup.h"
#include "player/stats/Stopwatch.h"

namespace player {

ExitCode RunMessageLoop(const LoopOptions& options) {
    MSG message;
    while (!(options.exitWithDisplay && !FindDisplayWindow())) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) return ExitCode::Done;  // the main window's WM_QUIT
        if (got == -1) return ExitCode::Failure;
        if (options.preTranslate && options.preTranslate(message)) continue;
        bool frame = message.message == WM_TIMER && IsDisplayWindow(message.hwnd);
        Stopwatch dispatch;
        TranslateMessage(&message);
        DispatchMessageA(&message);
        // A timer message that closed the display (a pending Esc) drew nothing.
        if (frame && options.afterFrame && IsWindow(message.hwnd) &&
            !options.afterFrame(message.hwnd, dispatch.Seconds() * 1000))
            return ExitCode::Done;
    }
    return ExitCode::Done;
}

}  // namespace player
