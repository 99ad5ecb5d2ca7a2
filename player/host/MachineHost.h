// Loads a machine library and drives its machines the way the host does.
//
// Threads, as in the host. The UI thread is the one whose message loop serves
// the display window the machine opens: it loads the library, makes,
// initialises, commands and deletes machines and reads their submenus, so
// the display's window, its timer and every OpenGL call stay on it. The tick
// thread (the host's player thread; in a render, the UI thread itself) writes
// a machine's parameters and ticks it: SetParameter, ClearParameters and
// Parameter touch the machine's GlobalValues block, which nothing guards, so
// only the thread that ticks may call them, and only between ticks. Delete a
// machine once its ticks have stopped. The library's description may be read
// from any thread while it is loaded.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "player/host/HostAbi.h"
#include "player/host/HostObjects.h"

namespace host {

class MachineLibrary {
public:
    MachineLibrary() = default;
    ~MachineLibrary();
    MachineLibrary(const MachineLibrary&) = delete;
    MachineLibrary& operator=(const MachineLibrary&) = delete;

    // Loads the library and checks that it is a 32-bit DLL exporting GetInfo
    // and CreateMachine. On failure returns false and says why in `error`.
    bool Load(const std::string& path, std::string& error);

    const MachineDescription& Description() const { return *description_; }
    // Every name in the library's export table, in table order.
    std::vector<std::string> ExportNames() const;
    // A new machine, or null when the library could not make one.
    void* CreateMachine() const { return createMachine_(); }
    HMODULE Module() const { return module_; }

private:
    HMODULE module_ = nullptr;
    const MachineDescription* description_ = nullptr;
    void* (*createMachine_)() = nullptr;
};

// One machine instance as the host holds it: created, handed the host's
// callbacks, initialised, ticked, commanded and deleted.
class HostedMachine {
public:
    // Creates the machine and stores the callbacks in it; Init is separate.
    HostedMachine(const MachineLibrary& library, HostCallbacks& callbacks);
    ~HostedMachine();  // deletes the machine if it still exists
    HostedMachine(const HostedMachine&) = delete;
    HostedMachine& operator=(const HostedMachine&) = delete;

    bool Created() const { return machine_ != nullptr; }
    void* Object() const { return machine_; }

    // Init with a DataInput, then InitMachine: the host's handshake.
    void Init(void* dataInput = nullptr);
    void InitMachine() { CallSlot<void>(machine_, kInitMachineSlot, 0); }

    // Writes one parameter's value into the machine's GlobalValues block.
    void SetParameter(int index, int32_t value);
    // Writes every parameter's no-value mark.
    void ClearParameters();
    // Reads one parameter's value back from the GlobalValues block: what the
    // next Tick finds there.
    int32_t Parameter(int index) const;
    void Tick() { CallSlot<void>(machine_, kTickSlot); }
    void Command(int32_t number) { CallSlot<void>(machine_, kCommandSlot, number); }
    // The item texts the machine writes for submenu `number`.
    std::vector<std::string> SubMenu(int32_t number);
    void* MachineEx() { return CallSlot<void*>(machine_, kGetMachineExSlot); }
    // Deletes the machine through its slot 0, as the host does.
    void Delete();

private:
    uint8_t* Globals() const;

    const MachineLibrary& library_;
    void* machine_ = nullptr;
    std::vector<size_t> offsets_;  // each parameter's place in GlobalValues
};

}  // namespace host
