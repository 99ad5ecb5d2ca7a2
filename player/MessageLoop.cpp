#include "player/MessageLoop.h"

#include <windows.h>

#include "player/DisplayLookup.h"

namespace player {

int RunMessageLoop(const LoopOptions& options) {
    MSG message;
    while (!(options.exitWithDisplay && !FindDisplayWindow())) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 1;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

}  // namespace player
