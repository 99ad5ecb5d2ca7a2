// The host's objects as the machine sees them. Only what the machine calls,
// passes on or relies on is declared; everything else about the host is its own.
//
// Every host object starts with a pointer to its table of operations; the host
// is built with the Microsoft compiler, whose member functions are thiscall, so
// the machine reaches a host operation by its slot number with a thiscall.
#pragma once

#include <cstddef>
#include <cstdint>

#define HOST_CALL __attribute__((thiscall))

class Machine;

namespace host {

// Calls operation `slot` of a host object through its table.
template <typename Result, typename... Args>
Result CallSlot(void* object, int slot, Args... args) {
    using Operation = Result(HOST_CALL*)(void*, Args...);
    Operation* table = *static_cast<Operation**>(object);
    return table[slot](object, args...);
}

}  // namespace host

// Opaque: the machine only passes them on.
struct DataInput;

// The host's output stream. Slot 0, `Write(text, byteCount)`: copies
// `byteCount` bytes; called by the machine on the host's UI thread.
struct DataOutput {
    void Write(const void* data, int byteCount) {
        host::CallSlot<void>(this, 0, data, byteCount);
    }
};

// The host's per-machine helper. Created by the host, handed to the machine in
// `Init`, owned by the machine from then on (freed through slot 0).
struct HostImplementation {
    void* table;
    Machine* machine;  // set by the machine's `Init`

    // Slot 0: the Microsoft scalar deleting destructor; flags bit 0 also frees.
    void Destroy() { host::CallSlot<void*>(this, 0, 1u); }
    // Slot 8: receives the DataInput of `Init`.
    void TakeInitData(DataInput* input) { host::CallSlot<void>(this, 8, input); }
    // Slots 1 to 7 and 9 serve calls the machine forwards unchanged; the
    // result goes back to the machine's caller as it came.
    template <typename Result = int32_t, typename... Args>
    Result Forward(int slot, Args... args) {
        return host::CallSlot<Result>(this, slot, args...);
    }
};

// The host's callback table; the machine uses two of its slots, both from `Init`.
struct HostCallbacks {
    // Slot 16: the host's HostImplementation for this machine (arguments -1, -1).
    HostImplementation* GetHostImplementation() {
        return host::CallSlot<HostImplementation*>(this, 16, -1, -1);
    }
    // Slot 29: registers the machine's extended interface; the result is unused.
    void RegisterMachineEx(void* machineEx) { host::CallSlot<void>(this, 29, machineEx); }
};

static_assert(sizeof(void*) == 4, "the host is a 32-bit process");
static_assert(offsetof(HostImplementation, machine) == 4, "machine is the first data member");
