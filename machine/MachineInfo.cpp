/*
 * Builds the constant description that GetInfo hands out: parameter records, gathered through a
 * pointer array into one MachineInfo. The data is static, so callers share one record and free
 * nothing.
 */
#include "machine/MachineInfo.h"

#include "machine/Commands.h"

namespace {

constexpr int32_t kRanged = 2;  // flags of every byte and word parameter

// The maximum stops one short of the no-value mark, 254 against 255 for a byte and 65534 against
// 65535 for a word, so no value in range reads as "nothing delivered".
const ParameterInfo kMode = {Byte, "Mode", "Mode", 0, 254, 255, kRanged, 0};
const ParameterInfo kParam1 = {Word, "Param1", "Parameter 1", 0, 65534, 65535, kRanged, 0};
const ParameterInfo kParam2 = {Word, "Param2", "Parameter 2", 0, 65534, 65535, kRanged, 0};
const ParameterInfo kParam3 = {Word, "Param3", "Parameter 3", 0, 65534, 65535, kRanged, 0};
const ParameterInfo kParam4 = {Word, "Param4", "Parameter 4", 0, 65534, 65535, kRanged, 0};
const ParameterInfo kParam5 = {Byte, "Param5", "Parameter 5", 0, 254, 255, kRanged, 0};
const ParameterInfo kParam6 = {Byte, "Param6", "Parameter 6", 0, 254, 255, kRanged, 0};
const ParameterInfo kParam7 = {Byte, "Param7", "Parameter 7", 0, 254, 255, kRanged, 0};
const ParameterInfo kParam8 = {Byte, "Param8", "Parameter 8", 0, 254, 255, kRanged, 0};
// Switches have no range (-1, -1) and no flags.
const ParameterInfo kTrigger1 = {Switch, "Trigger1", "Trigger 1", -1, -1, 255, 0, 0};
const ParameterInfo kTrigger2 = {Switch, "Trigger2", "Trigger 2", -1, -1, 255, 0, 0};
const ParameterInfo kTrigger3 = {Switch, "Trigger3", "Trigger 3", -1, -1, 255, 0, 0};
const ParameterInfo kTrigger4 = {Switch, "Trigger4", "Trigger 4", -1, -1, 255, 0, 0};
const ParameterInfo kRed = {Byte, "Red", "Background Redness (0-FE)", 0, 254, 255, kRanged, 0};
const ParameterInfo kGreen = {Byte, "Green", "Background Greenness (0-FE)", 0, 254, 255, kRanged, 0};
const ParameterInfo kBlue = {Byte, "Blue", "Background Blueness (0-FE)", 0, 254, 255, kRanged, 0};

// This order must match GlobalValues: mode takes offset 0, four words start at 1, so param5 sits
// at 1 + 4 * 2 = 9. Moving an entry here alone would put values in the wrong fields.
const ParameterInfo* const kParameters[] = {
    &kMode,     &kParam1,   &kParam2,   &kParam3,   &kParam4, &kParam5,
    &kParam6,   &kParam7,   &kParam8,   &kTrigger1, &kTrigger2, &kTrigger3,
    &kTrigger4, &kRed,      &kGreen,    &kBlue,
};

// The machine has no attributes, but the host reads the array: one null entry.
const AttributeInfo* const kAttributes[] = {nullptr};

// The count 16 is written by hand and must equal the length of kParameters.
const MachineInfo kMachineInfo = {
    1,   // generator
    15,  // host interface version
    0, 0, 0,
    16, 0, kParameters,
    0, kAttributes,
    "QVR Glintwheel", "Glintwheel", "The Kestrel Loom",
    kCommandList,
    nullptr,
};

}  // namespace

extern "C" const MachineInfo* GetInfo() { return &kMachineInfo; }
