// The host's side of the machine interface, written from the host's contract
// alone: the description records a machine library returns, and calls by slot
// into objects built with the Microsoft compiler (thiscall member functions,
// slot 0 the scalar deleting destructor).
#pragma once

#include <cstddef>
#include <cstdint>

#define MACHINE_CALL __attribute__((thiscall))

namespace host {

// A parameter's type, and with it the width of its value wherever values are
// packed: in a machine's GlobalValues block and in a host song's rows.
enum ParameterType : int32_t { kSwitchType = 1, kByteType = 2, kWordType = 3 };

// Bytes of a value of `type`: two for a word, one for the others.
constexpr int ValueBytes(int32_t type) { return type == kWordType ? 2 : 1; }
// The largest value that fits a field of `type`'s width, no-value mark included.
constexpr int32_t LargestValue(int32_t type) { return (1 << (8 * ValueBytes(type))) - 1; }
// Hexadecimal digits the host shows a value of `type` in: 1 switch, 2 byte, 4 word.
constexpr int HexDigits(int32_t type) { return type == kSwitchType ? 1 : 2 * ValueBytes(type); }

struct ParameterRecord {
    int32_t type;  // a ParameterType
    const char* name;
    const char* description;
    int32_t minValue;
    int32_t maxValue;
    int32_t noValue;
    int32_t flags;
    int32_t defaultValue;
};

struct MachineDescription {
    int32_t type;
    int32_t version;
    int32_t flags;
    int32_t minTracks;
    int32_t maxTracks;
    int32_t numGlobalParameters;
    int32_t numTrackParameters;
    const ParameterRecord* const* parameters;
    int32_t numAttributes;
    const void* const* attributes;
    const char* name;
    const char* shortName;
    const char* author;
    const char* commands;
    const void* reserved;
};

static_assert(sizeof(ParameterRecord) == 32, "ParameterInfo is 32 bytes");
static_assert(sizeof(MachineDescription) == 60, "MachineInfo is 60 bytes");

// Where the host addresses a machine's data members.
constexpr size_t kGlobalsOffset = 4;
constexpr size_t kHostCallbacksOffset = 20;
// The machine interface's slots that the host side uses by number.
enum MachineSlot : int {
    kDestroySlot = 0, kInitSlot = 1, kTickSlot = 2, kCommandSlot = 8,
    kDescribeValueSlot = 14, kGetMachineExSlot = 19, kInitMachineSlot = 23,
};
enum MachineExSlot : int { kGetSubMenuSlot = 2 };

// Calls operation `slot` of an object through its table.
template <typename Result, typename... Args>
Result CallSlot(void* object, int slot, Args... args) {
    using Operation = Result(MACHINE_CALL*)(void*, Args...);
    Operation* table = *static_cast<Operation**>(object);
    return table[slot](object, args...);
}

}  // namespace host
