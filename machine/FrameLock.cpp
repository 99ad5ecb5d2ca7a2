#include "machine/FrameLock.h"

#include <windows.h>

namespace {
// Created by the first InitMachine and never closed: it lives as long as the process.
HANDLE frameLock = nullptr;
}  // namespace

bool sceneReady = false;

bool CreateFrameLock() {
    if (!frameLock) frameLock = CreateMutexA(nullptr, FALSE, nullptr);
    return frameLock != nullptr;
}

void TakeFrameLock() {
    if (frameLock) WaitForSingleObject(frameLock, INFINITE);
}

void ReleaseFrameLock() {
    if (frameLock) ReleaseMutex(frameLock);
}
