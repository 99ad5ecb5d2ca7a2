// The built machine's description and its parameters, a song's columns, for the song tests.
#pragma once

#include <gtest/gtest.h>

#include "player/host/MachineHost.h"
#include "player/song/Song.h"

namespace player {

// The built machine's description; the test fails if the library does not load.
inline const host::MachineDescription* BuiltDescription() {
    static host::MachineLibrary library;
    static const bool loaded = [] {
        std::string error;
        if (library.Load("Gear/Generators/Glintwheel.dll", error)) return true;
        ADD_FAILURE() << error;
        return false;
    }();
    return loaded ? &library.Description() : nullptr;
}

inline const std::vector<SongColumn>& MachineColumns() {
    static const std::vector<SongColumn> columns =
        BuiltDescription() ? host::ParametersOf(*BuiltDescription()) : std::vector<SongColumn>();
    return columns;
}

}  // namespace player
