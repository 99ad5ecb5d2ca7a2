// Where the host's player thread and the display's UI thread meet: FrameLock
// and what it guards. The two threads share nothing else.
//
// Who writes what, on which thread; everything but FrameLock itself and the
// frame's copy is written and read only under FrameLock:
//
// - FrameLock: created by the first InitMachine, before any Tick, and kept
//   for the life of the process.
// - each machine's SceneState: written by that machine's Tick, on the player
//   thread (SceneStateWrite); read by the frame as it takes its copy.
// - sceneReady: cleared by InitMachine, by a Tick that changes the mode, and
//   by the display (UI thread) when it closes or re-creates its window or
//   could not make a scene; set by the frame (UI thread) when it takes a copy
//   that asks for a new scene.
// - drawnMachine: set by Display and About (UI thread); cleared by the
//   deletion of that machine (any thread).
// - the frame's copy of the drawn SceneState: the frame's own (UI thread),
//   taken under FrameLock, then read without it while the scene is built and
//   drawn.
//
// A frame holds FrameLock only while it takes its copy: building the scene,
// drawing, the buffer swap, the window's teardown and re-creation and their
// message boxes all run without it. So a Tick waits at most for another Tick
// or for a copy of a few bytes, never for a frame or for the user.
//
// FrameLock is a Win32 mutex: owned by a thread, which may take it again.
// Until the first InitMachine there is no lock and nothing is guarded.
#pragma once

#include "handoff/SceneState.h"

class Machine;

// InitMachine: creates FrameLock the first time; later calls keep it, since a
// Tick or a frame may be holding it. Then clears sceneReady, so an open display
// builds its scene anew. False if the lock could not be created.
bool InitFrameLock();

// Tick, on the player thread: holds FrameLock while a machine latches its
// SceneState, waiting for nothing longer than another Tick or a frame's copy.
class SceneStateWrite {
public:
    SceneStateWrite();
    ~SceneStateWrite();
    SceneStateWrite(const SceneStateWrite&) = delete;
    SceneStateWrite& operator=(const SceneStateWrite&) = delete;

    // The latched mode changed, whichever machine's it is: the next drawing
    // frame builds the scene anew from the drawn machine's values.
    void ModeChanged();
};

// Display and About, on the UI thread: the frames draw `machine`, whose
// latched values are `state`, from the next frame on.
void DrawMachine(const Machine* machine, const SceneState& state);

// The deletion of `machine`, on any thread: if it is the drawn machine, the
// frames draw no machine from now on. No frame reads its state after this
// returns: a frame in progress draws the copy it has already taken.
void ForgetDrawnMachine(const Machine* machine);

// What one frame draws, copied under FrameLock in one piece: never half of
// one Tick's values.
struct FrameCopy {
    bool machineDrawn;  // false: no machine to draw, or the drawn one was deleted
    bool buildScene;    // sceneReady was clear: build the scene for state.mode
    SceneState state;   // the drawn machine's values at the copy
};

// The frame, on the UI thread, when it is about to draw. Taking a copy that
// asks for a new scene sets sceneReady: a Tick that changes the mode after the
// copy clears it again, so the next frame builds that mode's scene.
FrameCopy TakeFrameCopy();

// The display, on the UI thread: the next drawing frame builds the scene anew
// (the window was closed or re-created, or no scene could be made).
void ClearSceneReady();

// Any thread: whether the current scene was built for the mode in force, and
// whether there is a machine to draw. Each reads under FrameLock.
bool SceneReady();
bool IsDrawingAMachine();
