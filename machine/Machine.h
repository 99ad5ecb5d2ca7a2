// The machine object the host drives, and its extended interface.
//
// The host is built with the Microsoft compiler and calls these objects by
// slot: each table below must keep its order, and the data members the host
// touches must stay at their offsets (checked at the end). Slot 0 of a
// Microsoft table is the scalar deleting destructor (one flags argument, bit 0
// also frees, returns the object); a C++ virtual destructor would take two
// g++ slots, so no class here declares one and slot 0 is `Destroy` instead.
//
// Unless a comment says otherwise, the host calls every operation on its UI
// thread; operations without a use here keep empty bodies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handoff/SceneState.h"
#include "machine/HostInterface.h"
#include "machine/MachineInfo.h"

class MachineEx;

class MachineBase {
public:
    virtual void* Destroy(uint32_t flags) = 0;                      // 0: deletion by the host
    virtual void Init(DataInput*) {}                               // 1: after hostCallbacks is set
    virtual void Tick() {}                                         // 2: player thread
    virtual bool Slot3(int32_t, int32_t, int32_t) { return false; }
    virtual bool Slot4(int32_t, int32_t, int32_t, int32_t) { return false; }
    virtual void Slot5() {}
    virtual void Slot6(int32_t) {}
    virtual void Slot7() {}
    virtual void Command(int32_t) {}                               // 8: a menu command
    virtual void Slot9(int32_t) {}
    virtual void Slot10(int32_t) {}
    virtual bool Slot11(int32_t) { return false; }
    virtual void Slot12(int32_t, int32_t, int32_t) {}
    virtual void Slot13(int32_t) {}
    virtual const char* DescribeValue(int32_t, int32_t) { return nullptr; }  // 14
    virtual int32_t Slot15() { return 0; }
    virtual bool Slot16(int32_t, int32_t, int32_t) { return false; }
    virtual void Slot17() {}
    virtual int32_t Slot18(int32_t) { return -1; }

    GlobalValues* globals;     // the host writes parameter values here before every Tick
    void* hostMember1;         // three host-interface members the machine never uses
    void* hostMember2;
    void* hostMember3;
    HostCallbacks* hostCallbacks;  // stored by the host before Init

protected:
    MachineBase() : globals(nullptr), hostMember1(nullptr), hostMember2(nullptr), hostMember3(nullptr), hostCallbacks(nullptr) {}
    ~MachineBase() = default;
};

class MachineAdapter : public MachineBase {
public:
    void Init(DataInput* input) override;
    // Slots 3, 4 and 6 only the host can serve: forwarded to its implementation.
    bool Slot3(int32_t a, int32_t b, int32_t c) override;
    bool Slot4(int32_t a, int32_t b, int32_t c, int32_t d) override;
    void Slot6(int32_t a) override;

    virtual MachineEx* GetMachineEx() = 0;                    // 19
    virtual void Slot20(int32_t) = 0;
    virtual bool Slot21(int32_t, int32_t, int32_t) = 0;
    virtual bool Slot22(int32_t, int32_t, int32_t) = 0;
    virtual void InitMachine(int32_t) = 0;                    // 23: once, before the first Tick
    virtual void Slot24(int32_t) = 0;

    HostImplementation* hostImplementation = nullptr;  // owned; set by Init

protected:
    MachineAdapter() = default;
    ~MachineAdapter();  // destroys hostImplementation through its slot 0
};

// The extended interface, registered with the host in Init.
class MachineEx {
public:
    virtual int32_t Slot0(int32_t) { return 0; }
    virtual bool Slot1(int32_t) { return false; }
    virtual void GetSubMenu(int32_t submenu, DataOutput* output);   // 2: UI thread
    // Slots 3 to 6 and 8 are served by the host: forwarded unchanged.
    virtual int32_t Slot3(int32_t a, int32_t b) { return hostImplementation->Forward(1, a, b); }
    virtual int32_t Slot4(int32_t a) { return hostImplementation->Forward(2, a); }
    virtual int32_t Slot5(int32_t a, int32_t b) { return hostImplementation->Forward(3, a, b); }
    virtual int32_t Slot6(int32_t a, int32_t b, int32_t c) { return hostImplementation->Forward(5, a, b, c); }
    virtual void Slot7(int32_t, int32_t, int32_t) {}
    virtual int32_t Slot8(int32_t a, int32_t b) { return hostImplementation->Forward(4, a, b); }
    virtual bool Slot9(int32_t, int32_t, int32_t) { return false; }
#define GLINTWHEEL_UNUSED_SLOT(n) virtual void Slot##n() {}
    GLINTWHEEL_UNUSED_SLOT(10) GLINTWHEEL_UNUSED_SLOT(11) GLINTWHEEL_UNUSED_SLOT(12) GLINTWHEEL_UNUSED_SLOT(13)
    GLINTWHEEL_UNUSED_SLOT(14) GLINTWHEEL_UNUSED_SLOT(15) GLINTWHEEL_UNUSED_SLOT(16) GLINTWHEEL_UNUSED_SLOT(17)
    GLINTWHEEL_UNUSED_SLOT(18) GLINTWHEEL_UNUSED_SLOT(19) GLINTWHEEL_UNUSED_SLOT(20) GLINTWHEEL_UNUSED_SLOT(21)
    GLINTWHEEL_UNUSED_SLOT(22) GLINTWHEEL_UNUSED_SLOT(23) GLINTWHEEL_UNUSED_SLOT(24) GLINTWHEEL_UNUSED_SLOT(25)
    GLINTWHEEL_UNUSED_SLOT(26) GLINTWHEEL_UNUSED_SLOT(27) GLINTWHEEL_UNUSED_SLOT(28) GLINTWHEEL_UNUSED_SLOT(29)
    GLINTWHEEL_UNUSED_SLOT(30) GLINTWHEEL_UNUSED_SLOT(31) GLINTWHEEL_UNUSED_SLOT(32) GLINTWHEEL_UNUSED_SLOT(33)
    GLINTWHEEL_UNUSED_SLOT(34) GLINTWHEEL_UNUSED_SLOT(35) GLINTWHEEL_UNUSED_SLOT(36) GLINTWHEEL_UNUSED_SLOT(37)
    GLINTWHEEL_UNUSED_SLOT(38) GLINTWHEEL_UNUSED_SLOT(39) GLINTWHEEL_UNUSED_SLOT(40) GLINTWHEEL_UNUSED_SLOT(41)
#undef GLINTWHEEL_UNUSED_SLOT

    HostImplementation* hostImplementation = nullptr;  // a copy of the machine's, set by Init
};

class Machine final : public MachineAdapter {
public:
    Machine();

    void* Destroy(uint32_t flags) override;
    void Tick() override;
    void Command(int32_t command) override;
    const char* DescribeValue(int32_t, int32_t) override { return nullptr; }

    MachineEx* GetMachineEx() override { return &machineEx; }
    void Slot20(int32_t) override {}
    bool Slot21(int32_t, int32_t, int32_t) override { return false; }
    bool Slot22(int32_t, int32_t, int32_t) override { return false; }
    void InitMachine(int32_t) override;
    void Slot24(int32_t) override {}

    GlobalValues globalValues;
    SceneState sceneState;  // written by Tick under FrameLock
    MachineEx machineEx;

private:
    ~Machine();  // only through Destroy
};

extern "C" Machine* CreateMachine();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(Machine, globals) == 4, "the host reads globals at offset 4");
static_assert(offsetof(Machine, hostCallbacks) == 20, "the host writes hostCallbacks at offset 20");
static_assert(offsetof(Machine, hostImplementation) == 24, "hostImplementation follows the host's members");
static_assert(offsetof(MachineEx, hostImplementation) == 4, "MachineEx: its table, then hostImplementation");
#pragma GCC diagnostic pop
