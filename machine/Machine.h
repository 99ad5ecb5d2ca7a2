// The machine object the host drives, and its extended interface.
//
// The host is built with the Microsoft compiler and calls these objects by
// slot: each table below must keep its order, and the data members the host
// touches must stay at their offsets (checked at the end). Slot 0 of a
// Microsoft table is the scalar deleting destructor (one flags argument, bit 0
// also frees, returns the object); a C++ virtual destructor would take two
// g++ slots, so no class here declares one and slot 0 is `Destroy` instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handoff/SceneState.h"
#include "machine/HostInterface.h"
#include "machine/MachineInfo.h"

class MachineEx;

// Each slot's line says who calls it, on which thread, and what its result
// means. "Host, UI thread" is the host's user-interface thread, which also
// owns the display window; "player thread" is the one the host plays the
// song on. A slot the machine has no use for keeps the empty body the host
// expects of it (no action, false, 0, -1 or no text).
class MachineBase {
public:
    // 0: the host deletes the machine, from any thread (the display stops
    // drawing it first); `flags` bit 0 also frees its storage. Returns the
    // object, as a Microsoft deleting destructor does.
    virtual void* Destroy(uint32_t flags) = 0;
    // 1: the host, UI thread, once, after it has stored hostCallbacks: the
    // handshake that takes the HostImplementation and registers MachineEx.
    // `DataInput` is the host's and is only passed on.
    virtual void Init(DataInput*) {}
    // 2: the host, player thread, once a tick, after it has filled *globals.
    virtual void Tick() {}
    // 3: the host, UI thread; forwarded to the host by MachineAdapter, the result is the host's.
    virtual bool Slot3(int32_t, int32_t, int32_t) { return false; }
    // 4: the host, UI thread; forwarded to the host by MachineAdapter, the result is the host's.
    virtual bool Slot4(int32_t, int32_t, int32_t, int32_t) { return false; }
    // 5: the host, UI thread; nothing to do.
    virtual void Slot5() {}
    // 6: the host, UI thread; forwarded to the host by MachineAdapter.
    virtual void Slot6(int32_t) {}
    // 7: the host, UI thread; nothing to do.
    virtual void Slot7() {}
    // 8: the host, UI thread, when the user picks a command of the command
    // list or a Video item (machine/Commands.h); unknown numbers do nothing.
    virtual void Command(int32_t) {}
    // 9: the host, UI thread; nothing to do.
    virtual void Slot9(int32_t) {}
    // 10: the host, UI thread; nothing to do.
    virtual void Slot10(int32_t) {}
    // 11: the host, UI thread; false: nothing to tell.
    virtual bool Slot11(int32_t) { return false; }
    // 12: the host, UI thread; nothing to do.
    virtual void Slot12(int32_t, int32_t, int32_t) {}
    // 13: the host, UI thread; nothing to do.
    virtual void Slot13(int32_t) {}
    // 14: the host, UI thread, to show parameter `index`'s `value` in its
    // windows: null asks it to show the number itself. A text returned would
    // have to stay valid until the next call.
    virtual const char* DescribeValue(int32_t /*index*/, int32_t /*value*/) { return nullptr; }
    // 15: the host, UI thread; 0: nothing to tell.
    virtual int32_t Slot15() { return 0; }
    // 16: the host, UI thread; false: nothing to tell.
    virtual bool Slot16(int32_t, int32_t, int32_t) { return false; }
    // 17: the host, UI thread; nothing to do.
    virtual void Slot17() {}
    // 18: the host, UI thread; -1: nothing to tell.
    virtual int32_t Slot18(int32_t) { return -1; }

    GlobalValues* globals;     // read by the host, which writes parameter values there before every Tick
    void* hostMember1;         // three host-interface members the machine never uses
    void* hostMember2;
    void* hostMember3;
    HostCallbacks* hostCallbacks;  // written by the host before Init; the host's, never freed here

protected:
    MachineBase() : globals(nullptr), hostMember1(nullptr), hostMember2(nullptr), hostMember3(nullptr), hostCallbacks(nullptr) {}
    ~MachineBase() = default;
};

class MachineAdapter : public MachineBase {
public:
    void Init(DataInput* input) override;
    // Slots 3, 4 and 6 only the host can serve: forwarded to its implementation
    // (its slots 6, 7 and 9) with the same arguments; the result is the host's.
    bool Slot3(int32_t a, int32_t b, int32_t c) override;
    bool Slot4(int32_t a, int32_t b, int32_t c, int32_t d) override;
    void Slot6(int32_t a) override;

    // 19: Init and the host, UI thread: the machine's own MachineEx, which
    // lives as long as the machine.
    virtual MachineEx* GetMachineEx() = 0;
    // 20: the host, UI thread; nothing to do.
    virtual void Slot20(int32_t) = 0;
    // 21: the host, UI thread; false: nothing to tell.
    virtual bool Slot21(int32_t, int32_t, int32_t) = 0;
    // 22: the host, UI thread; false: nothing to tell.
    virtual bool Slot22(int32_t, int32_t, int32_t) = 0;
    // 23: the host side, UI thread, once after Init and before the first Tick
    // and the first command; its argument is ignored.
    virtual void InitMachine(int32_t) = 0;
    // 24: the host, UI thread; nothing to do.
    virtual void Slot24(int32_t) = 0;

    HostImplementation* hostImplementation = nullptr;  // set by Init; owned: the deletion destroys it

protected:
    MachineAdapter() = default;
    ~MachineAdapter();  // destroys hostImplementation through its slot 0
};

// The extended interface, registered with the host in Init. The host calls
// every slot on its UI thread.
class MachineEx {
public:
    // 0: 0, nothing to tell.
    virtual int32_t Slot0(int32_t) { return 0; }
    // 1: false, nothing to tell.
    virtual bool Slot1(int32_t) { return false; }
    // 2: when the user opens a submenu of the command list: writes the item
    // texts of submenu `submenu` to `output` (the host's, valid for the call),
    // one Write each; nothing for a submenu the machine does not have.
    virtual void GetSubMenu(int32_t submenu, DataOutput* output);
    // 3 to 6 and 8 only the host can serve: forwarded unchanged to its
    // implementation's slots 1, 2, 3, 5 and 4; the result is the host's.
    virtual int32_t Slot3(int32_t a, int32_t b) { return hostImplementation->Forward(1, a, b); }
    virtual int32_t Slot4(int32_t a) { return hostImplementation->Forward(2, a); }
    virtual int32_t Slot5(int32_t a, int32_t b) { return hostImplementation->Forward(3, a, b); }
    virtual int32_t Slot6(int32_t a, int32_t b, int32_t c) { return hostImplementation->Forward(5, a, b, c); }
    // 7: nothing to do.
    virtual void Slot7(int32_t, int32_t, int32_t) {}
    virtual int32_t Slot8(int32_t a, int32_t b) { return hostImplementation->Forward(4, a, b); }
    // 9: false, nothing to tell.
    virtual bool Slot9(int32_t, int32_t, int32_t) { return false; }
    // 10 to 41: nothing to do.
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

    HostImplementation* hostImplementation = nullptr;  // a copy of the machine's, set by Init; not owned
};

class Machine final : public MachineAdapter {
public:
    Machine();

    // Runs the destructor (which stops the display drawing this machine) and frees if asked.
    void* Destroy(uint32_t flags) override;
    // Latches the values the host wrote into globalValues into sceneState,
    // under FrameLock (handoff/FrameLock.h); a mode change asks the display for a new scene.
    void Tick() override;
    // Display and About make this the drawn machine, then open the display or
    // the About box (modal: returns when it closes); a Video item sets the next window's settings.
    void Command(int32_t command) override;
    // No text for any parameter or value.
    const char* DescribeValue(int32_t, int32_t) override { return nullptr; }

    MachineEx* GetMachineEx() override { return &machineEx; }
    void Slot20(int32_t) override {}
    bool Slot21(int32_t, int32_t, int32_t) override { return false; }
    bool Slot22(int32_t, int32_t, int32_t) override { return false; }
    // Creates FrameLock the first time in the process and clears sceneReady.
    void InitMachine(int32_t) override;
    void Slot24(int32_t) override {}

    GlobalValues globalValues;  // written by the host (through globals) before each Tick, read by Tick
    SceneState sceneState;  // written by Tick under FrameLock, copied by the display's frame
    MachineEx machineEx;

private:
    ~Machine();  // only through Destroy
};

// The host, UI thread, for each machine the user adds: a new machine, or null
// when memory runs out. The host owns it and deletes it through slot 0.
extern "C" Machine* CreateMachine();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(Machine, globals) == 4, "the host reads globals at offset 4");
static_assert(offsetof(Machine, hostCallbacks) == 20, "the host writes hostCallbacks at offset 20");
static_assert(offsetof(Machine, hostImplementation) == 24, "hostImplementation follows the host's members");
static_assert(offsetof(MachineEx, hostImplementation) == 4, "MachineEx: its table, then hostImplementation");
#pragma GCC diagnostic pop
