/*
 * Tells the machine's display window from other windows by its window class name, "OpenGL", and
 * searches only windows of the calling thread, so FindDisplayWindow must run on the thread that
 * created it.
 */
#include "player/DisplayLookup.h"

#include <cstring>

namespace player {
namespace {

BOOL CALLBACK MatchDisplayClass(HWND window, LPARAM found) {
    // TRUE keeps the enumeration going and FALSE ends it, so the first match is the one reported.
    if (!IsDisplayWindow(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

bool IsDisplayWindow(HWND window) {
    // A longer class name is cut to 15 characters, which still cannot compare equal to the six of
    // "OpenGL".
    char className[16] = {};
    return window && GetClassNameA(window, className, sizeof className) > 0 && std::strcmp(className, "OpenGL") == 0;
}

HWND FindDisplayWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), MatchDisplayClass, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace player
