/*
 * Keeps a fixed pool of particle records and steps it once per rendered frame inside one OpenGL
 * point batch. The constructor prepares the pool, and Render tries again each frame until that
 * succeeds. Render first turns the state into the speeds, chance and fades that TryBirth and
 * Advance read, so it must set them before either call. The dead flags decide which of the two
 * handles a record and whether DrawParticle follows.
 */
#include "scenes/ParticleBurstScene.h"

#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <new>

#include "scenes/Random.h"
#include "scenes/SceneSetup.h"

namespace {

constexpr int kRecordSize = 8;  // x, y, angle, speed, red, green, blue, distance

// Single-precision factors of the frame's arithmetic.
constexpr float kSpeedFactor = 0.1f;
constexpr float kSpawnFactor = 0.5f;
constexpr float kDecayFactor = 0.2f;
constexpr float kSizeFactor = 5.0f;
constexpr float kAngleRange = 360.0f;
constexpr float kCompanionOffset = 1.0f;

}  // namespace

ParticleBurstScene::ParticleBurstScene() {
    SetSceneState(Texturing::Off, DepthTest::On);
    ready = PrepareParticles();
}

bool ParticleBurstScene::PrepareParticles() {
    particles.reset();
    deadFlags.reset();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    deadFlags.reset(new (std::nothrow) uint8_t[particleCount]);
    if (!deadFlags) return false;
    particles.reset(new (std::nothrow) std::unique_ptr<float[]>[particleCount]);
    if (!particles) return false;
    for (int32_t i = 0; i < particleCount; ++i) {
        particles[i].reset(new (std::nothrow) float[kRecordSize]);
        // Entries after a failed one stay null; ready stays false, so Render returns before it can
        // dereference them.
        if (!particles[i]) return false;
        deadFlags[i] = 1;
    }
    return true;
}

bool ParticleBurstScene::Render(const SceneState& state) {
    if (!ready) {
        ready = PrepareParticles();
        if (!ready) return false;
    }
    ClearToBackground(state);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -6.0f);

    // Records from drawnCount on are neither moved nor faded: if param1 drops from 1000 to 200,
    // particles 200 to 999 freeze and resume when it rises again.
    drawnCount = std::min<int32_t>(state.param1, particleCount);
    // Equal bounds take the second branch; either way minSpeed is the smaller.
    if (state.param2 < state.param3) {
        minSpeed = state.param2 * wordScale * kSpeedFactor;
        maxSpeed = state.param3 * wordScale * kSpeedFactor;
    } else {
        minSpeed = state.param3 * wordScale * kSpeedFactor;
        maxSpeed = state.param2 * wordScale * kSpeedFactor;
    }
    spawnChance = state.param4 * wordScale * kSpawnFactor;
    // Full scale is 0.2 a frame, so a param5 of 255 takes red from 1 to about 0 in five frames,
    // while 51 (0.04 a frame) needs about 25.
    redDecay = state.param5 * byteScale * kDecayFactor;
    greenDecay = state.param6 * byteScale * kDecayFactor;
    blueDecay = state.param7 * byteScale * kDecayFactor;
    zeroedChannels = 0;

    // A size of 0 is refused by OpenGL, which keeps the previous size.
    glPointSize(state.param8 * byteScale * kSizeFactor);
    glBegin(GL_POINTS);
    for (int32_t i = 0; i < drawnCount; ++i) {
        // A newborn is drawn at once and moves from the next frame; a particle
        // that dies in its update is not drawn.
        if (deadFlags[i] == 1) {
            TryBirth(i);
        } else {
            Advance(i);
        }
        if (deadFlags[i] == 0) DrawParticle(particles[i].get());
    }
    glEnd();
    return true;
}

// A draw equal to the chance fails the test, so a param4 of 0 gives no births even when rand()
// returns 0.
void ParticleBurstScene::TryBirth(int32_t index) {
    // One draw for the test; a birth takes two more, the angle then the speed.
    if (std::rand() * randScale >= spawnChance) return;
    float* particle = particles[index].get();
    particle[xSlot] = 0.0f;
    particle[ySlot] = 0.0f;
    particle[angleSlot] = std::rand() * randScale * kAngleRange;
    particle[speedSlot] = minSpeed + std::rand() * randScale * (maxSpeed - minSpeed);
    particle[redSlot] = 1.0f;
    particle[greenSlot] = 1.0f;
    particle[blueSlot] = 1.0f;
    particle[distanceSlot] = 0.0f;
    deadFlags[index] = 0;
}

void ParticleBurstScene::Advance(int32_t index) {
    float* particle = particles[index].get();
    // Speed is fixed at birth and the position is rebuilt from angle and total distance, so new
    // param2 and param3 values affect newborns alone.
    particle[distanceSlot] = particle[distanceSlot] + particle[speedSlot];
    // Cosine and sine in double, the position stored as single.
    const double angle = particle[angleSlot];
    particle[xSlot] = static_cast<float>(std::cos(angle) * particle[distanceSlot]);
    particle[ySlot] = static_cast<float>(std::sin(angle) * particle[distanceSlot]);
    particle[redSlot] = particle[redSlot] - redDecay;
    particle[greenSlot] = particle[greenSlot] - greenDecay;
    particle[blueSlot] = particle[blueSlot] - blueDecay;
    // A channel already clamped to 0 counts again only if its decay takes it below zero once more.
    // With a decay of 0 it is not counted, so the particle stays live even when black.
    for (int32_t slot : {redSlot, greenSlot, blueSlot}) {
        if (particle[slot] < 0.0f) {
            particle[slot] = 0.0f;
            ++zeroedChannels;
        }
    }
    if (zeroedChannels == 3) deadFlags[index] = 1;
    zeroedChannels = 0;
}

// Expects an open glBegin(GL_POINTS). A colour of (0, 0.5, 1) gives companions of (0.5, 1, 0), (1,
// 0, 0.5), (0, 1, 0.5) and (0.5, 0, 1).
void ParticleBurstScene::DrawParticle(const float* particle) const {
    const float x = particle[xSlot];
    const float y = particle[ySlot];
    const float r = particle[redSlot];
    const float g = particle[greenSlot];
    const float b = particle[blueSlot];
    glColor3f(r, g, b);
    glVertex2f(x, y);
    glColor3f(g, b, r);
    glVertex2f(x + kCompanionOffset, y + kCompanionOffset);
    glColor3f(b, r, g);
    glVertex2f(x - kCompanionOffset, y + kCompanionOffset);
    glColor3f(r, b, g);
    glVertex2f(x + kCompanionOffset, y - kCompanionOffset);
    glColor3f(g, r, b);
    glVertex2f(x - kCompanionOffset, y - kCompanionOffset);
}
