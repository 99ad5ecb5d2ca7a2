// The process-wide lock around every machine's SceneState and `sceneReady`.
// A Win32 mutex: owned by a thread, and the owner may take it again.
#pragma once

// Creates the lock the first time; later calls keep it, because a Tick or a
// frame may be holding it. Returns false if it could not be created.
bool CreateFrameLock();

// Waits without limit. Without a lock (no InitMachine yet) both do nothing.
void TakeFrameLock();
void ReleaseFrameLock();

// Holds FrameLock for one scope.
class FrameLockGuard {
public:
    FrameLockGuard() { TakeFrameLock(); }
    ~FrameLockGuard() { ReleaseFrameLock(); }
    FrameLockGuard(const FrameLockGuard&) = delete;
    FrameLockGuard& operator=(const FrameLockGuard&) = delete;
};

// True when the display's current scene was built for the mode in force.
// Cleared by InitMachine and by Tick on a mode change; read and set by the
// frame loop. Written under FrameLock, except by InitMachine.
extern bool sceneReady;
