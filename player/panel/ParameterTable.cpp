/*
 * Builds the panel's rows from the machine's description: names, types and defaults come from each
 * parameter's record, the upper bound and digit count from the song column at the same index. The
 * other two functions work on the result, formatting a value or picking out the triggers, and keep
 * no state.
 */
#include "player/panel/ParameterTable.h"

#include <cstdio>

#include "player/song/Song.h"

namespace player {
namespace {

constexpr int kFirstControlId = 1000;
// Parameter 3 gets control 1003 and field 1103; the two id ranges stay apart for up to 100
// parameters.
constexpr int kFirstValueId = 1100;

int BackgroundChannel(const std::string& name) {
    const char* const channels[] = {"Red", "Green", "Blue"};
    for (int channel = 0; channel < 3; ++channel)
        if (name == channels[channel]) return channel;
    return -1;
}

}  // namespace

std::vector<PanelRow> PanelRowsOf(const host::MachineDescription& description) {
    // The song columns already say how the host shows each value and how far it goes.
    std::vector<SongColumn> columns = SongColumnsOf(description);
    std::vector<PanelRow> rows;
    for (int i = 0; i < description.numGlobalParameters; ++i) {
        const host::ParameterRecord& parameter = *description.parameters[i];
        PanelRow row;
        row.index = i;
        row.name = parameter.name;
        row.description = parameter.description;
        row.kind = parameter.type == host::kSwitchType ? ControlKind::Trigger
                   : row.name == "Mode"          ? ControlKind::SceneList
                                                 : ControlKind::Slider;
        // A switch's bounds are -1 (no range): it is off or on.
        row.minValue = parameter.type == host::kSwitchType ? 0 : parameter.minValue;
        row.maxValue = columns[i].maxValue;
        row.defaultValue = parameter.defaultValue;
        row.noValue = parameter.noValue;
        row.digits = columns[i].digits;
        row.backgroundChannel = BackgroundChannel(row.name);
        row.controlId = kFirstControlId + i;
        row.valueId = kFirstValueId + i;
        rows.push_back(row);
    }
    return rows;
}

std::string FormatValue(int32_t value, int digits) {
    return HexValue(value, digits);
}

std::vector<const PanelRow*> TriggerRows(const std::vector<PanelRow>& rows) {
    // The pointers lead into `rows` itself, so they hold only while that vector lives and is not
    // reallocated.
    std::vector<const PanelRow*> triggers;
    for (const PanelRow& row : rows)
        if (row.kind == ControlKind::Trigger) triggers.push_back(&row);
    return triggers;
}

}  // namespace player
