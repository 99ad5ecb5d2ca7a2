// The objects the host hands to a machine: HostCallbacks, HostImplementation
// and DataOutput, laid out slot by slot as the machine expects them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/host/HostAbi.h"

namespace host {

// One call that reached a HostImplementation slot, with its arguments in order.
struct ForwardedCall {
    int slot;
    std::vector<int32_t> arguments;
};

// The host's helper for one machine. The machine owns it after Init and
// deletes it through slot 0.
class HostCallbacks;

class HostImplementation {
public:
    explicit HostImplementation(HostCallbacks* owner);

    virtual void* Destroy(uint32_t flags);                      // 0
    virtual int32_t Serve1(int32_t a, int32_t b);               // 1..5: MachineEx forwards
    virtual int32_t Serve2(int32_t a);
    virtual int32_t Serve3(int32_t a, int32_t b);
    virtual int32_t Serve4(int32_t a, int32_t b);
    virtual int32_t Serve5(int32_t a, int32_t b, int32_t c);
    virtual bool Serve6(int32_t a, int32_t b, int32_t c);       // 6, 7, 9: Machine forwards
    virtual bool Serve7(int32_t a, int32_t b, int32_t c, int32_t d);
    virtual void TakeInitData(void* input);                     // 8: from Init
    virtual void Serve9(int32_t a);

    void* machine = nullptr;  // the machine's Init sets it

    // The value every served slot returns: distinct per slot, so a test can
    // see that the result came back unchanged.
    static int32_t ResultOf(int slot) { return 1000 + slot; }

private:
    ~HostImplementation();
    int32_t Record(int slot, std::vector<int32_t> arguments);

    HostCallbacks* owner_;
};

// The host's callback table. Slot 16 gives each machine a new
// HostImplementation, slot 29 records the MachineEx; the others do nothing.
class HostCallbacks {
public:
#define HOST_DEFAULT_SLOT(n) virtual int32_t Slot##n() { return 0; }
    HOST_DEFAULT_SLOT(0) HOST_DEFAULT_SLOT(1) HOST_DEFAULT_SLOT(2) HOST_DEFAULT_SLOT(3)
    HOST_DEFAULT_SLOT(4) HOST_DEFAULT_SLOT(5) HOST_DEFAULT_SLOT(6) HOST_DEFAULT_SLOT(7)
    HOST_DEFAULT_SLOT(8) HOST_DEFAULT_SLOT(9) HOST_DEFAULT_SLOT(10) HOST_DEFAULT_SLOT(11)
    HOST_DEFAULT_SLOT(12) HOST_DEFAULT_SLOT(13) HOST_DEFAULT_SLOT(14) HOST_DEFAULT_SLOT(15)
    virtual HostImplementation* GetHostImplementation(int32_t a, int32_t b);  // 16
    HOST_DEFAULT_SLOT(17) HOST_DEFAULT_SLOT(18) HOST_DEFAULT_SLOT(19) HOST_DEFAULT_SLOT(20)
    HOST_DEFAULT_SLOT(21) HOST_DEFAULT_SLOT(22) HOST_DEFAULT_SLOT(23) HOST_DEFAULT_SLOT(24)
    HOST_DEFAULT_SLOT(25) HOST_DEFAULT_SLOT(26) HOST_DEFAULT_SLOT(27) HOST_DEFAULT_SLOT(28)
    virtual void RegisterMachineEx(void* machineEx);                          // 29
#undef HOST_DEFAULT_SLOT

    // What machines asked of this host, in order: "GetHostImplementation(-1,-1)",
    // "RegisterMachineEx", "TakeInitData".
    std::vector<std::string> events;
    HostImplementation* lastHostImplementation = nullptr;
    void* lastMachineEx = nullptr;
    void* lastInitData = nullptr;
    // At RegisterMachineEx: had Init already linked machine and MachineEx to the implementation?
    bool linkedBeforeRegister = false;
    std::vector<ForwardedCall> forwardedCalls;  // served by its implementations
    int liveHostImplementations = 0;
};

// Collects what the machine writes: each Write call as its bytes.
class DataOutput {
public:
    virtual void Write(const void* data, int32_t byteCount);  // 0

    std::vector<std::string> writes;
};

}  // namespace host
