#pragma once

#include <string>

#include "player/host/HostAbi.h"

namespace player {

// The machine's description as text: names, author, type, commands and a
// table of its parameters.
std::string DescribeMachine(const host::MachineDescription& description);

}  // namespace player
