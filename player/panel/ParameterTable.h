// The panel's rows: one per parameter of the machine (host::ParametersOf),
// with the control that shows it, the range a hand may enter, its labels and
// its control ids. Built once from the parameters, so that nothing else in
// the panel lists them. No window here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/host/HostAbi.h"

namespace player {

enum class ControlKind {
    Slider,     // a trackbar over the parameter's range
    SceneList,  // Mode: a list of the scenes by name
    Trigger,    // a switch: a button that delivers it on for one tick
};

struct PanelRow {
    int index;  // the parameter's place in the description and in GlobalValues
    std::string name;
    std::string description;
    ControlKind kind;
    int32_t minValue;  // the range a hand may enter; a trigger fires with maxValue
    int32_t maxValue;
    int32_t defaultValue;
    int32_t noValue;         // the mark of a cell that delivers nothing
    int digits;              // hexadecimal digits the host shows
    int backgroundChannel;   // 0 Red, 1 Green, 2 Blue: the colour swatch shows it; -1 the others
    int controlId;           // the slider, list or button
    int valueId;             // the field that shows the value and takes a typed one
};

std::vector<PanelRow> PanelRowsOf(const host::MachineDescription& description);

// The value as the host shows it: upper-case hexadecimal, `digits` wide.
std::string FormatValue(int32_t value, int digits);

// The rows in table order whose parameters are switches: Trigger1 to Trigger4.
std::vector<const PanelRow*> TriggerRows(const std::vector<PanelRow>& rows);

}  // namespace player
