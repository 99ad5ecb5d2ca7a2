#pragma once

#include "handoff/SceneState.h"
#include "machine/MachineInfo.h"

// Copies what one tick delivered into the state; returns true when the mode
// changed. The caller holds FrameLock (a SceneStateWrite).
bool LatchTick(const GlobalValues& values, SceneState& state);
