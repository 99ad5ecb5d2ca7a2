/*
 * Copies the description's global parameter records into values that own their strings, and finds
 * one by its exact name.
 */
#include "player/host/Parameters.h"

namespace host {

std::vector<Parameter> ParametersOf(const MachineDescription& description) {
    std::vector<Parameter> parameters;
    for (int i = 0; i < description.numGlobalParameters; ++i) {
        const ParameterRecord& record = *description.parameters[i];
        // The values follow the order of Parameter's fields.
        parameters.push_back({record.type, record.name, record.minValue, record.maxValue, record.noValue,
                              record.flags, record.defaultValue, record.description});
    }
    return parameters;
}

int IndexOf(const std::vector<Parameter>& parameters, const std::string& name) {
    // Among duplicate names the first wins.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace host
