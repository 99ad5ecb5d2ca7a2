// The library's entry point: remembers the module the About box is loaded from.
// The loader calls it directly: the library is linked without the C runtime's
// start-up (resources/CMakeLists.txt), so this is all that runs when the
// library is loaded or unloaded.
#include <windows.h>

#include "machine/LibraryInstance.h"

HINSTANCE dllInstance = nullptr;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) dllInstance = instance;
    return TRUE;
}
