// The library's entry point: remembers the module the About box is loaded from.
#include <windows.h>

#include "machine/LibraryInstance.h"

HINSTANCE dllInstance = nullptr;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) dllInstance = instance;
    return TRUE;
}
