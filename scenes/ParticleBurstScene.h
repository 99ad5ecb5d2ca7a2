#pragma once

#include <cstdint>
#include <memory>

#include "scenes/Scene.h"

// Mode 3: up to 1000 particles born white at the centre, flying outward in
// straight lines six units in front of the viewer while their red, green and
// blue fade at separate rates; a particle dies when all three have faded out
// and may be born again. Each live particle is five points, its own and four
// companions at (+-1, +-1), each showing its channels in another order.
// param1 is the number of particles handled, param2 and param3 bound the
// speed of a newborn, param4 is the chance of a birth, param5 to param7 the
// fades and param8 the point size.
class ParticleBurstScene : public Scene {
public:
    ParticleBurstScene();
    bool Render(const SceneState& state) override;

private:
    friend struct ParticleBurstScenePeer;  // the tests' view of the particles

    // Seeds rand() with the time, allocates the flags and records (releasing
    // any earlier ones) and marks every particle dead. False when an
    // allocation failed; what was allocated stays until the next preparation.
    bool PrepareParticles();
    // A dead particle's birth test, and its birth when the draw passes.
    void TryBirth(int32_t index);
    // One step of a live particle: it moves, fades, and dies when all three
    // channels have fallen below zero.
    void Advance(int32_t index);
    void DrawParticle(const float* particle) const;

    int32_t particleCount = 1000;
    // Recomputed from the state at the start of every drawn frame.
    int32_t drawnCount = 0;
    float minSpeed = 0;  // units per frame
    float maxSpeed = 0;
    // Scales to [0, 1] of a word parameter, a byte parameter and a rand() draw.
    float wordScale = 1.0f / 65535.0f;
    float byteScale = 1.0f / 255.0f;
    float randScale = 1.0f / 32767.0f;
    float spawnChance = 0;  // per frame and dead particle, 0 to just under 0.5
    float redDecay = 0;     // channel lost per frame by every live particle
    float greenDecay = 0;
    float blueDecay = 0;
    // particleCount flags, 1 = dead (free to be born again), 0 = live.
    std::unique_ptr<uint8_t[]> deadFlags;
    // particleCount records of eight floats, unset until the particle's first
    // birth; an entry never allocated is null.
    std::unique_ptr<std::unique_ptr<float[]>[]> particles;
    // Where each value sits in a particle record. The angle is drawn in
    // degrees' range but taken as radians; distance is from the centre.
    int32_t xSlot = 0;
    int32_t ySlot = 1;
    int32_t angleSlot = 2;
    int32_t speedSlot = 3;
    int32_t redSlot = 4;
    int32_t greenSlot = 5;
    int32_t blueSlot = 6;
    int32_t distanceSlot = 7;
    // Channels that fell below zero in the current particle's update.
    int32_t zeroedChannels = 0;
};
