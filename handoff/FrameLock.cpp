/*
 * Guards a scene flag and the drawn machine's two pointers with one process-wide mutex. Short
 * functions take it through Held, while a SceneStateWrite keeps it for as long as the object
 * lives. The pointers are set and cleared together, so drawnState alone tells whether a machine is
 * drawn.
 */
#include "handoff/FrameLock.h"

#include <windows.h>

namespace {

// Created by the first InitMachine and never closed: it lives as long as the process.
HANDLE frameLock = nullptr;

// Guarded by frameLock; see the header for who writes each.
bool sceneReady = false;
const Machine* drawnMachine = nullptr;
const SceneState* drawnState = nullptr;  // drawnMachine's SceneState

void Take() {
    if (frameLock) WaitForSingleObject(frameLock, INFINITE);
}

void Release() {
    if (frameLock) ReleaseMutex(frameLock);
}

class Held {
public:
    Held() { Take(); }
    ~Held() { Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

}  // namespace

bool InitFrameLock() {
    if (!frameLock) frameLock = CreateMutexA(nullptr, FALSE, nullptr);
    Held held;
    sceneReady = false;
    return frameLock != nullptr;
}

SceneStateWrite::SceneStateWrite() { Take(); }

SceneStateWrite::~SceneStateWrite() { Release(); }

// Takes no lock itself, since this object's constructor has already done so.
void SceneStateWrite::ModeChanged() { sceneReady = false; }

void DrawMachine(const Machine* machine, const SceneState& state) {
    Held held;
    drawnMachine = machine;
    // Keeps the address, not a copy, so the state must outlive its use here: ForgetDrawnMachine
    // has to come before it is freed.
    drawnState = &state;
}

void ForgetDrawnMachine(const Machine* machine) {
    Held held;
    if (drawnMachine != machine) return;
    drawnMachine = nullptr;
    drawnState = nullptr;
}

FrameCopy TakeFrameCopy() {
    Held held;
    // Leaves sceneReady as it is, so a pending request for a scene waits until a machine is drawn.
    if (!drawnState) return FrameCopy{false, false, {}};
    const FrameCopy copy = {true, !sceneReady, *drawnState};
    sceneReady = true;
    return copy;
}

void ClearSceneReady() {
    Held held;
    sceneReady = false;
}

bool SceneReady() {
    Held held;
    return sceneReady;
}

bool IsDrawingAMachine() {
    Held held;
    return drawnState != nullptr;
}
