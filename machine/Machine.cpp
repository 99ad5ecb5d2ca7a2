/*
 * Carries the machine through its life under the host: creation, the Init handshake, a latch per
 * tick, and deletion.
 */
#include "machine/Machine.h"

#include <new>

#include "handoff/FrameLock.h"
#include "machine/Latch.h"

void MachineAdapter::Init(DataInput* input) {
    hostImplementation = hostCallbacks->GetHostImplementation();
    hostImplementation->machine = static_cast<Machine*>(this);
    MachineEx* machineEx = GetMachineEx();
    // The copy must be in place before registration, because MachineEx forwards through it without
    // a null check.
    machineEx->hostImplementation = hostImplementation;
    hostCallbacks->RegisterMachineEx(machineEx);
    hostImplementation->TakeInitData(input);
}

bool MachineAdapter::Slot3(int32_t a, int32_t b, int32_t c) {
    return hostImplementation->Forward<bool>(6, a, b, c);
}

bool MachineAdapter::Slot4(int32_t a, int32_t b, int32_t c, int32_t d) {
    return hostImplementation->Forward<bool>(7, a, b, c, d);
}

void MachineAdapter::Slot6(int32_t a) { hostImplementation->Forward<void>(9, a); }

MachineAdapter::~MachineAdapter() {
    // Still null when Init never ran; there is then nothing to destroy.
    if (hostImplementation) hostImplementation->Destroy();
}

// Zeroed values are every parameter's default until a tick delivers one.
Machine::Machine() : globalValues{}, sceneState{} { globals = &globalValues; }

// This body runs before members and bases are destroyed, so sceneState still exists during the
// call.
Machine::~Machine() { ForgetDrawnMachine(this); }

void* Machine::Destroy(uint32_t flags) {
    this->~Machine();
    if (flags & 1) ::operator delete(this);
    return this;
}

void Machine::InitMachine(int32_t) { InitFrameLock(); }

// Player thread: latch this tick's values for the display.
void Machine::Tick() {
    // Lives to the end of the function, so ModeChanged is called before the guard is released.
    SceneStateWrite write;
    if (LatchTick(globalValues, sceneState)) write.ModeChanged();
}

extern "C" Machine* CreateMachine() { return new (std::nothrow) Machine(); }
