#include "player/DisplayLookup.h"

#include <cstring>

namespace player {
namespace {

BOOL CALLBACK MatchDisplayClass(HWND window, LPARAM found) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, "OpenGL") != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

HWND FindDisplayWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), MatchDisplayClass, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace player
