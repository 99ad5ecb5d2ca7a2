// A machine's global parameters as every part of the player takes them,
// built once from its description: the song reader's and writer's columns,
// the host-song reader's layout of the machine, the panel's rows, --set, the
// rules and the changes by hand. The other machines' parameters that a host
// song describes have the same shape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/host/HostAbi.h"

namespace host {

struct Parameter {
    int type = 0;  // a ParameterType; a host song's instruments also have notes, of type 0
    std::string name;
    int32_t minValue = 0, maxValue = 0, noValue = 0, flags = 0, defaultValue = 0;
    std::string description;

    bool IsSwitch() const { return type == kSwitchType; }
    // The hexadecimal digits the host shows its values in.
    int Digits() const { return HexDigits(type); }
    // The values it may be given, in a song's cell, by a hand, --set or a
    // rule: a switch's off (0) or on (1). The no-value mark is outside them.
    int32_t Lowest() const { return IsSwitch() ? 0 : minValue; }
    int32_t Highest() const { return IsSwitch() ? 1 : maxValue; }
    bool Takes(int32_t value) const { return value >= Lowest() && value <= Highest(); }
};

// The description's global parameters, in its order.
std::vector<Parameter> ParametersOf(const MachineDescription& description);

// The index of the parameter of that name; -1 if there is none.
int IndexOf(const std::vector<Parameter>& parameters, const std::string& name);

}  // namespace host
