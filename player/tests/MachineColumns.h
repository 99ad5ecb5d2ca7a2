// The song columns of the built machine, from its own description, for the
// song tests.
#pragma once

#include <gtest/gtest.h>

#include "player/host/MachineHost.h"
#include "player/song/Song.h"

namespace player {

inline const std::vector<SongColumn>& MachineColumns() {
    static const std::vector<SongColumn> columns = [] {
        static host::MachineLibrary library;
        std::string error;
        if (!library.Load("Gear/Generators/Glintwheel.dll", error)) {
            ADD_FAILURE() << error;
            return std::vector<SongColumn>();
        }
        return SongColumnsOf(library.Description());
    }();
    return columns;
}

}  // namespace player
