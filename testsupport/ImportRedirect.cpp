/*
 * Finds the pointer through which the running executable calls a DLL's function, by walking its
 * import table in memory, and swaps that pointer. Calls from other modules, or through an address
 * from GetProcAddress, do not pass through this slot and are not redirected.
 */
#include "testsupport/ImportRedirect.h"

#include <windows.h>

#include <cstring>

namespace {

// This program's import slot for `function` of `library`, or null.
void** ImportSlot(const char* library, const char* function) {
    auto base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto imported = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); imported->Name;
         ++imported) {
        if (lstrcmpiA(reinterpret_cast<char*>(base + imported->Name), library) != 0) continue;
        // The two arrays run in parallel. The loader has overwritten the slots with addresses, so
        // the names can be read only from the first array.
        auto names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imported->OriginalFirstThunk);
        auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imported->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

}  // namespace

void* RedirectImport(const char* library, const char* function, void* replacement) {
    void** slot = ImportSlot(library, function);
    if (!slot) return nullptr;
    DWORD protection;
    // The import table may be read-only, so it is made writable for the exchange and then put
    // back.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    void* original = InterlockedExchangePointer(slot, replacement);
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return original;
}
