// Eight snapshots of the values in force, stored by Shift+F1 to Shift+F8 and
// recalled by F1 to F8, kept in a text file in the user's settings folder so
// that they outlive the player:
//
//   F1 Mode=01 Param1=03E8 Param2=0000 ... Blue=14
//
// A snapshot holds every parameter but the triggers, which last one tick.
// UI thread; no window here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/panel/ParameterTable.h"

namespace player {

class Snapshots {
public:
    static constexpr int kCount = 8;
    struct Value {
        int index;  // the parameter's place in the rows
        int32_t value;
    };
    using Snapshot = std::vector<Value>;

    // `rows` must outlive the snapshots; `path` is the file they are kept in.
    Snapshots(const std::vector<PanelRow>& rows, std::string path);

    // Reads the file. No file: no snapshots, and true. A line that is not a
    // snapshot of these parameters is skipped; false, and `note` says which.
    bool Load(std::string& note);
    // Snapshot `slot` (0 to kCount - 1) of `valuesInForce` (one per row),
    // written to the file at once, through the player's output writer so
    // that a failed write leaves the file as it was. False, with the reason.
    bool Store(int slot, const std::vector<int32_t>& valuesInForce, std::string& error);
    // The snapshot in `slot`, if one was stored.
    const std::optional<Snapshot>& At(int slot) const { return slots_[slot]; }

    const std::string& Path() const { return path_; }
    // The file as the user finds it once it is written: under Wine its Unix
    // path, where it is through any link; on Windows the path itself.
    std::string ShownPath() const;

private:
    std::string Text() const;

    const std::vector<PanelRow>& rows_;
    std::string path_;
    std::array<std::optional<Snapshot>, kCount> slots_;
};

// The file in the user's settings folder: Glintwheel\snapshots.txt in the
// roaming application data folder. Empty, with the reason, if Windows names none.
std::string DefaultSnapshotsPath(std::string& error);

}  // namespace player
