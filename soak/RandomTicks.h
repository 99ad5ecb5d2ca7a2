// What the soak's player thread delivers: a value for every parameter on
// every tick, in its range, anywhere in its field's width, or its no-value
// mark, in phases of a few seconds that set how often the mode changes and
// how densely the triggers fire (up to a change or a trigger on every tick).
#pragma once

#include <cstdint>
#include <random>

#include "player/host/MachineHost.h"

namespace soak {

class RandomTicks {
public:
    RandomTicks(const host::MachineDescription& description, uint32_t seed);

    // Writes one tick's values into the machine's GlobalValues.
    void Write(host::HostedMachine& machine);
    // A quiet tick: `mode` and a black background, no value elsewhere.
    void WriteQuiet(host::HostedMachine& machine, int mode);

private:
    int32_t Uniform(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random_); }
    bool Chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
    void StartPhase();
    int32_t AnyValue(const host::ParameterRecord& parameter);
    int32_t ModeValue(const host::ParameterRecord& parameter);
    int32_t TriggerValue(const host::ParameterRecord& parameter);

    const host::MachineDescription& description_;
    std::mt19937 random_;
    int ticksLeftInPhase_ = 0;
    double modeChangeChance_ = 0;  // per tick
    double triggerChance_ = 0;     // per trigger and tick
};

}  // namespace soak
