/*
 * Plays the host towards a machine and logs what the machine asks of it. A HostCallbacks makes a
 * HostImplementation on request, and that object logs its calls in the HostCallbacks that made it,
 * which must therefore outlive it. The machine's Init is expected to link both objects before it
 * registers its MachineEx.
 */
#include "player/host/HostObjects.h"

namespace host {

HostImplementation::HostImplementation(HostCallbacks* owner) : owner_(owner) {
    ++owner_->liveHostImplementations;
}

HostImplementation::~HostImplementation() { --owner_->liveHostImplementations; }

// The destructor runs in either case; bit 0 of `flags` also frees the memory, after which the
// returned address must not be used.
void* HostImplementation::Destroy(uint32_t flags) {
    this->~HostImplementation();
    if (flags & 1) ::operator delete(this);
    return this;
}

int32_t HostImplementation::Record(int slot, std::vector<int32_t> arguments) {
    owner_->forwardedCalls.push_back({slot, std::move(arguments)});
    return ResultOf(slot);
}

int32_t HostImplementation::Serve1(int32_t a, int32_t b) { return Record(1, {a, b}); }
int32_t HostImplementation::Serve2(int32_t a) { return Record(2, {a}); }
int32_t HostImplementation::Serve3(int32_t a, int32_t b) { return Record(3, {a, b}); }
int32_t HostImplementation::Serve4(int32_t a, int32_t b) { return Record(4, {a, b}); }
int32_t HostImplementation::Serve5(int32_t a, int32_t b, int32_t c) { return Record(5, {a, b, c}); }
// Slot 6 answers 1006, which is not zero, so the machine gets true.
bool HostImplementation::Serve6(int32_t a, int32_t b, int32_t c) { return Record(6, {a, b, c}) != 0; }
bool HostImplementation::Serve7(int32_t a, int32_t b, int32_t c, int32_t d) {
    return Record(7, {a, b, c, d}) != 0;
}
void HostImplementation::Serve9(int32_t a) { Record(9, {a}); }

void HostImplementation::TakeInitData(void* input) {
    owner_->events.push_back("TakeInitData");
    owner_->lastInitData = input;
}

HostImplementation* HostCallbacks::GetHostImplementation(int32_t a, int32_t b) {
    events.push_back("GetHostImplementation(" + std::to_string(a) + "," + std::to_string(b) + ")");
    lastHostImplementation = new HostImplementation(this);
    return lastHostImplementation;
}

void HostCallbacks::RegisterMachineEx(void* machineEx) {
    events.push_back("RegisterMachineEx");
    lastMachineEx = machineEx;
    // In a 32-bit object the word at offset 4 follows the table pointer; it is read as the
    // implementation that the MachineEx forwards to.
    void* machineExImplementation = *reinterpret_cast<void**>(static_cast<char*>(machineEx) + 4);
    linkedBeforeRegister = lastHostImplementation && lastHostImplementation->machine &&
                           machineExImplementation == lastHostImplementation;
}

void DataOutput::Write(const void* data, int32_t byteCount) {
    writes.emplace_back(static_cast<const char*>(data), byteCount);
}

}  // namespace host
