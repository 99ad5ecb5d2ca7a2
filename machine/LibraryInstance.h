#pragma once

#include <windows.h>

// This library's own module, recorded when the process attaches it.
extern HINSTANCE dllInstance;
