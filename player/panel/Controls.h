// A child control of the player's window, made visible and drawn with the panel's font.
#pragma once

#include <windows.h>

namespace player {

inline HWND AddControl(HWND parent, HFONT font, const char* className, const char* text, DWORD style, int id = 0,
                       DWORD extendedStyle = 0) {
    HWND control = CreateWindowExA(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                                   nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

}  // namespace player
