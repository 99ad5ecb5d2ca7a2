/*
 * Write draws a value for each global parameter, with the mode and the switches thinned out by two
 * chances that StartPhase redraws when the phase's count runs out. WriteQuiet bypasses both the
 * draws and the phase. Everything random comes from one generator, so the same seed and the same
 * calls give the same values.
 */
#include "soak/RandomTicks.h"

#include <string>

namespace soak {
namespace {

constexpr int32_t kSwitch = 1, kWord = 3;
constexpr int kModeIndex = 0;
constexpr int kModes = 7;  // 0 to 6 choose a scene; higher values are unknown modes
constexpr uint8_t kBlack = 0;

int32_t WidthMaximum(const host::ParameterRecord& parameter) { return parameter.type == kWord ? 0xFFFF : 0xFF; }

}  // namespace

RandomTicks::RandomTicks(const host::MachineDescription& description, uint32_t seed)
    : description_(description), random_(seed) {}

void RandomTicks::StartPhase() {
    // Counted in calls to Write, not in time: four machines ticked in turn use up a phase of 4000
    // in 1000 rounds.
    ticksLeftInPhase_ = Uniform(500, 4000);
    // From a mode that holds for the phase to a mode storm.
    const double modeChances[] = {0.0, 0.0005, 0.005, 0.05, 1.0};
    const double triggerChances[] = {0.0, 0.01, 0.2, 1.0};
    modeChangeChance_ = modeChances[Uniform(0, 4)];
    triggerChance_ = triggerChances[Uniform(0, 3)];
}

// In range most of the time, then the no-value mark, then anything the field holds.
int32_t RandomTicks::AnyValue(const host::ParameterRecord& parameter) {
    // Rolls 0 to 19 give the mark, 20 to 84 a value in range, 85 to 99 one from the field's whole
    // width: 20, 65 and 15 percent.
    const int32_t roll = Uniform(0, 99);
    if (roll < 20) return parameter.noValue;
    if (roll < 85) {
        if (parameter.type == kSwitch) return Uniform(0, 1);
        return Uniform(parameter.minValue, parameter.maxValue);
    }
    return Uniform(0, WidthMaximum(parameter));
}

int32_t RandomTicks::ModeValue(const host::ParameterRecord& parameter) {
    if (!Chance(modeChangeChance_)) return parameter.noValue;
    return Chance(0.9) ? Uniform(0, kModes - 1) : Uniform(0, WidthMaximum(parameter));
}

int32_t RandomTicks::TriggerValue(const host::ParameterRecord& parameter) {
    if (!Chance(triggerChance_)) return parameter.noValue;
    return AnyValue(parameter);
}

void RandomTicks::Write(host::HostedMachine& machine) {
    // The count starts at 0, so the first call opens a phase before either chance is used.
    if (--ticksLeftInPhase_ <= 0) StartPhase();
    for (int i = 0; i < description_.numGlobalParameters; ++i) {
        const host::ParameterRecord& parameter = *description_.parameters[i];
        int32_t value = AnyValue(parameter);
        if (i == kModeIndex) value = ModeValue(parameter);
        else if (parameter.type == kSwitch) value = TriggerValue(parameter);
        machine.SetParameter(i, value);
    }
}

void RandomTicks::WriteQuiet(host::HostedMachine& machine, int mode) {
    // Clearing comes first, or it would wipe the mode and the colours.
    machine.ClearParameters();
    machine.SetParameter(kModeIndex, mode);
    for (int i = 0; i < description_.numGlobalParameters; ++i) {
        const std::string name = description_.parameters[i]->name;
        if (name == "Red" || name == "Green" || name == "Blue") machine.SetParameter(i, kBlack);
    }
}

}  // namespace soak
