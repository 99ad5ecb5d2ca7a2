/*
 * Builds the panel's rows from the machine's parameters in one pass, so that a row's index, its
 * place in the vector and its two control ids all come from the same loop counter.
 */
#include "player/panel/ParameterTable.h"

#include <cstdio>

#include "player/song/Song.h"

namespace player {
namespace {

// Row 5 gets control id 1005 and field id 1105. The two ranges stay apart only while there are at
// most 100 rows.
constexpr int kFirstControlId = 1000;
constexpr int kFirstValueId = 1100;

int BackgroundChannel(const std::string& name) {
    const char* const channels[] = {"Red", "Green", "Blue"};
    for (int channel = 0; channel < 3; ++channel)
        if (name == channels[channel]) return channel;
    return -1;
}

}  // namespace

std::vector<PanelRow> PanelRowsOf(const host::MachineDescription& description) {
    const std::vector<host::Parameter> parameters = host::ParametersOf(description);
    std::vector<PanelRow> rows;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const host::Parameter& parameter = parameters[i];
        PanelRow row;
        row.index = static_cast<int>(i);
        row.name = parameter.name;
        row.description = parameter.description;
        // The switch test comes first, so the name Mode decides only between a list and a slider.
        row.kind = parameter.IsSwitch() ? ControlKind::Trigger
                   : row.name == "Mode" ? ControlKind::SceneList
                                        : ControlKind::Slider;
        row.minValue = parameter.Lowest();
        row.maxValue = parameter.Highest();
        row.defaultValue = parameter.defaultValue;
        row.noValue = parameter.noValue;
        row.digits = parameter.Digits();
        row.backgroundChannel = BackgroundChannel(row.name);
        row.controlId = kFirstControlId + row.index;
        row.valueId = kFirstValueId + row.index;
        rows.push_back(row);
    }
    return rows;
}

std::string FormatValue(int32_t value, int digits) {
    return HexValue(value, digits);
}

// The pointers lead into `rows`, so they hold only while that vector lives and does not
// reallocate.
std::vector<const PanelRow*> TriggerRows(const std::vector<PanelRow>& rows) {
    std::vector<const PanelRow*> triggers;
    for (const PanelRow& row : rows)
        if (row.kind == ControlKind::Trigger) triggers.push_back(&row);
    return triggers;
}

}  // namespace player
