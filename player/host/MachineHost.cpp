/*
 * Loads a 32-bit machine DLL and works its objects through fixed byte offsets and table slots,
 * with no C++ class shared between the two. Load checks the image's headers, maps it and keeps the
 * description and the create function. A HostedMachine makes its object from these, plants the
 * callbacks pointer in it and works out where each parameter lies, which SetParameter and
 * Parameter then use. It holds the library by reference and runs that module's code, so the
 * library must outlive it.
 */
#include "player/host/MachineHost.h"

#include <cstring>
#include <fstream>

#include "player/report/Report.h"

namespace host {
namespace {

// Reads the PE header's machine field, so that a 64-bit or foreign file gets a
// clear error instead of the loader's generic one.
bool IsI386Image(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path + ": " + player::OpenFailureText(path);
        return false;
    }
    IMAGE_DOS_HEADER dos{};
    file.read(reinterpret_cast<char*>(&dos), sizeof dos);
    // A short read fails the stream, so a file smaller than the DOS header is refused here too.
    if (!file || dos.e_magic != IMAGE_DOS_SIGNATURE) {
        error = path + " is not a Windows DLL";
        return false;
    }
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    // A failed seek leaves the stream failed and the reads after it do nothing, so the single test
    // below covers all three steps.
    file.seekg(dos.e_lfanew);
    file.read(reinterpret_cast<char*>(&signature), sizeof signature);
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    if (!file || signature != IMAGE_NT_SIGNATURE) {
        error = path + " is not a Windows DLL";
        return false;
    }
    if (header.Machine != IMAGE_FILE_MACHINE_I386) {
        error = path + " is not a 32-bit x86 DLL";
        return false;
    }
    return true;
}


}  // namespace

MachineLibrary::~MachineLibrary() {
    if (module_) FreeLibrary(module_);
}

bool MachineLibrary::Load(const std::string& path, std::string& error) {
    if (!IsI386Image(path, error)) return false;
    module_ = LoadLibraryA(path.c_str());
    if (!module_) {
        error = "cannot load " + path + ": " + player::Win32ErrorText(GetLastError());
        return false;
    }
    auto getInfo = reinterpret_cast<const MachineDescription* (*)()>(
        reinterpret_cast<void*>(GetProcAddress(module_, "GetInfo")));
    createMachine_ = reinterpret_cast<void* (*)()>(
        reinterpret_cast<void*>(GetProcAddress(module_, "CreateMachine")));
    if (!getInfo || !createMachine_) {
        error = path + " is not a machine: it must export GetInfo and CreateMachine";
        // Clearing the handle after freeing keeps the destructor from freeing the module again.
        FreeLibrary(module_);
        module_ = nullptr;
        return false;
    }
    description_ = getInfo();
    return true;
}

std::vector<std::string> MachineLibrary::ExportNames() const {
    auto base = reinterpret_cast<const char*>(module_);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // In a mapped image the header's addresses are offsets from the module's base, so adding
    // `base` is enough. The library must be loaded.
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::vector<std::string> names;
    if (directory.Size == 0) return names;
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    auto nameTable = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.emplace_back(base + nameTable[i]);
    return names;
}

HostedMachine::HostedMachine(const MachineLibrary& library, HostCallbacks& callbacks) : library_(library) {
    machine_ = library.CreateMachine();
    if (!machine_) return;
    HostCallbacks* callbacksPointer = &callbacks;
    // Planted before Init runs, so that the machine can already reach the host from there.
    std::memcpy(static_cast<char*>(machine_) + kHostCallbacksOffset, &callbacksPointer, sizeof callbacksPointer);
    const MachineDescription& description = library.Description();
    size_t offset = 0;
    for (int i = 0; i < description.numGlobalParameters; ++i) {
        // Fields are packed without padding: a word, a byte and a switch lie at 0, 2 and 3.
        offsets_.push_back(offset);
        offset += ValueBytes(description.parameters[i]->type);
    }
}

HostedMachine::~HostedMachine() { Delete(); }

void HostedMachine::Init(void* dataInput) {
    CallSlot<void>(machine_, kInitSlot, dataInput);
    InitMachine();
}

uint8_t* HostedMachine::Globals() const {
    uint8_t* globals = nullptr;
    std::memcpy(&globals, static_cast<char*>(machine_) + kGlobalsOffset, sizeof globals);
    return globals;
}

void HostedMachine::SetParameter(int index, int32_t value) {
    const ParameterRecord& parameter = *library_.Description().parameters[index];
    uint8_t* field = Globals() + offsets_[index];
    // Low byte first, one byte at a time, since a word may lie at an odd offset: 0x1234 is stored
    // as 34 12.
    field[0] = static_cast<uint8_t>(value);
    if (ValueBytes(parameter.type) == 2) field[1] = static_cast<uint8_t>(value >> 8);
}

int32_t HostedMachine::Parameter(int index) const {
    const ParameterRecord& parameter = *library_.Description().parameters[index];
    const uint8_t* field = Globals() + offsets_[index];
    // Both widths are read unsigned, so a word of FF FF gives 65535, not -1.
    return ValueBytes(parameter.type) == 2 ? field[0] | field[1] << 8 : field[0];
}

void HostedMachine::ClearParameters() {
    const MachineDescription& description = library_.Description();
    for (int i = 0; i < description.numGlobalParameters; ++i)
        SetParameter(i, description.parameters[i]->noValue);
}

std::vector<std::string> HostedMachine::SubMenu(int32_t number) {
    DataOutput output;
    CallSlot<void>(MachineEx(), kGetSubMenuSlot, number, &output);
    return output.writes;
}

void HostedMachine::Delete() {
    if (!machine_) return;
    // Flag 1 makes the deleting destructor free the memory as well, with the library's own
    // allocator. The pointer is then cleared, so the destructor after an explicit Delete does
    // nothing.
    CallSlot<void*>(machine_, kDestroySlot, 1u);
    machine_ = nullptr;
}

}  // namespace host
