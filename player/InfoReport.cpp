/*
 * Turns a machine description into text: a block of labelled lines, then a table with a row for
 * each global parameter. Track parameters and attributes appear only as counts. TypeName and
 * CommandList make the raw type numbers and the multi-line command text fit for single lines.
 */
#include "player/InfoReport.h"

#include <cstdio>
#include <sstream>

namespace player {
namespace {

const char* TypeName(int32_t type) {
    switch (type) {
        case host::kSwitchType: return "switch";
        case host::kByteType: return "byte";
        case host::kWordType: return "word";
        // An unknown type still gets its row, with a question mark in the type column.
        default: return "?";
    }
}

// The command list with its line feeds shown as " | ".
std::string CommandList(const char* commands) {
    std::string list;
    for (const char* c = commands; *c; ++c) list += *c == '\n' ? std::string(" | ") : std::string(1, *c);
    return list;
}

}  // namespace

std::string DescribeMachine(const host::MachineDescription& description) {
    std::ostringstream out;
    // Type 1 is shown as a generator and every other number as an effect.
    out << "Name:       " << description.name << "\n"
        << "Short name: " << description.shortName << "\n"
        << "Author:     " << description.author << "\n"
        << "Type:       " << (description.type == 1 ? "generator" : "effect") << " (interface version "
        << description.version << ")\n"
        << "Commands:   " << CommandList(description.commands) << "\n"
        << "Parameters: " << description.numGlobalParameters << " global, " << description.numTrackParameters
        << " track, " << description.numAttributes << " attributes\n\n";
    char line[160];
    // The column widths here match those of the row format below; change both together or the
    // headings no longer stand over their values.
    std::snprintf(line, sizeof line, "  %2s  %-6s  %-9s  %-28s %6s %6s %8s %5s %7s\n", "#", "type", "name",
                  "description", "min", "max", "no-value", "flags", "default");
    out << line;
    for (int i = 0; i < description.numGlobalParameters; ++i) {
        const host::ParameterRecord& p = *description.parameters[i];
        // The number in the first column is the parameter's index, the same index that
        // ResolveSettings stores for a --set.
        std::snprintf(line, sizeof line, "  %2d  %-6s  %-9s  %-28s %6d %6d %8d %5d %7d\n", i, TypeName(p.type),
                      p.name, p.description, p.minValue, p.maxValue, p.noValue, p.flags, p.defaultValue);
        out << line;
    }
    return out.str();
}

}  // namespace player
