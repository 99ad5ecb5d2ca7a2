/*
 * Patches one entry in the import table of a loaded 32-bit module so that its SwapBuffers calls
 * pass through a counting wrapper. CountSwapBuffers finds the entry with ImportSlot, saves the
 * address it holds and writes the wrapper's address in its place. From then on a call through that
 * entry raises a shared atomic counter, which SwapBuffersCalls reads.
 */
#include "soak/SwapCounter.h"

#include <atomic>
#include <cstring>

namespace soak {
namespace {

using SwapBuffersFunction = BOOL(WINAPI*)(HDC);

// Set once by CountSwapBuffers before the library draws anything.
SwapBuffersFunction realSwapBuffers = nullptr;
std::atomic<long> swapCalls{0};

BOOL WINAPI CountingSwapBuffers(HDC deviceContext) {
    ++swapCalls;
    return realSwapBuffers(deviceContext);
}

// The import address slot of gdi32's `name` in `library`, or null.
DWORD* ImportSlot(HMODULE library, const char* name) {
    auto base = reinterpret_cast<uint8_t*>(library);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.Size == 0) return nullptr;
    for (auto module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
        if (_stricmp(reinterpret_cast<const char*>(base + module->Name), "gdi32.dll") != 0) continue;
        // The two arrays run in parallel: this one keeps the names after loading, the other holds
        // the resolved addresses, so a match at index 3 here means slot 3 there.
        auto names = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + module->OriginalFirstThunk);
        auto slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + module->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal carries a number instead of an offset to a name.
            if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG32) continue;
            auto byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0) return &slots->u1.Function;
        }
    }
    return nullptr;
}

}  // namespace

bool CountSwapBuffers(HMODULE library) {
    DWORD* slot = ImportSlot(library, "SwapBuffers");
    if (!slot) return false;
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection)) return false;
    // Saved before the slot changes, because the wrapper calls through this pointer.
    realSwapBuffers = reinterpret_cast<SwapBuffersFunction>(*slot);
    *slot = reinterpret_cast<DWORD>(&CountingSwapBuffers);
    VirtualProtect(slot, sizeof *slot, protection, &protection);
    return true;
}

long SwapBuffersCalls() { return swapCalls; }

}  // namespace soak
