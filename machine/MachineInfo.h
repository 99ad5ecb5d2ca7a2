// The machine's constant description, returned by GetInfo, and the packed block
// of parameter values that the host writes into each machine before every Tick.
#pragma once

#include <cstddef>
#include <cstdint>

enum ParameterType : int32_t { Switch = 1, Byte = 2, Word = 3 };

struct ParameterInfo {
    int32_t type;
    const char* name;
    const char* description;
    int32_t minValue;
    int32_t maxValue;
    int32_t noValue;
    int32_t flags;
    int32_t defaultValue;
};

struct AttributeInfo;

struct MachineInfo {
    int32_t type;
    int32_t version;
    int32_t flags;
    int32_t minTracks;
    int32_t maxTracks;
    int32_t numGlobalParameters;
    int32_t numTrackParameters;
    const ParameterInfo* const* parameters;
    int32_t numAttributes;
    const AttributeInfo* const* attributes;
    const char* name;
    const char* shortName;
    const char* author;
    const char* commands;
    const void* reserved;
};

constexpr uint8_t kByteNoValue = 255;     // byte and switch parameters
constexpr uint16_t kWordNoValue = 0xFFFF;

#pragma pack(push, 1)
// One value per parameter in description order, each as wide as its type.
struct GlobalValues {
    uint8_t mode;
    uint16_t param1, param2, param3, param4;
    uint8_t param5, param6, param7, param8;
    uint8_t trigger1, trigger2, trigger3, trigger4;
    uint8_t red, green, blue;
};
#pragma pack(pop)

static_assert(sizeof(ParameterInfo) == 32, "the host reads ParameterInfo as 32 bytes");
static_assert(sizeof(MachineInfo) == 60, "the host reads MachineInfo as 60 bytes");
static_assert(sizeof(GlobalValues) == 20, "the host writes a packed 20-byte block");
static_assert(offsetof(GlobalValues, param1) == 1 && offsetof(GlobalValues, param5) == 9 &&
                  offsetof(GlobalValues, trigger1) == 13 && offsetof(GlobalValues, blue) == 19,
              "GlobalValues offsets are the host's");

// The host, any time, with or without a machine: the same constant record on
// every call, valid as long as the library is loaded.
extern "C" const MachineInfo* GetInfo();
