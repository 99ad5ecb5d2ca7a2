/*
 * Turns the state's mode into a newly built scene owned by the caller. Scene constructors make
 * OpenGL calls, so the rendering context must be current here.
 */
#include <new>

#include "scenes/BlankScene.h"
#include "scenes/ParticleBurstScene.h"
#include "scenes/PointSwarmScene.h"
#include "scenes/Scene.h"
#include "scenes/SpinningShapesScene.h"
#include "scenes/StarFieldScene.h"
#include "scenes/TexturedCubeScene.h"
#include "scenes/WavingFlagScene.h"

namespace {

// Allocates without throwing; the scene is constructed only when that succeeds.
template <typename SceneType>
std::unique_ptr<Scene> Make() {
    // Scene's virtual destructor lets the base pointer delete the derived object.
    return std::unique_ptr<Scene>(new (std::nothrow) SceneType());
}

}  // namespace

std::unique_ptr<Scene> CreateScene(const SceneState& state) {
    switch (state.mode) {
        case 0: return Make<BlankScene>();
        case 1: return Make<PointSwarmScene>();
        case 2: return Make<SpinningShapesScene>();
        case 3: return Make<ParticleBurstScene>();
        case 4: return Make<TexturedCubeScene>();
        case 5: return Make<StarFieldScene>();
        case 6: return Make<WavingFlagScene>();
        // An unknown mode still gets a scene, so a null result means failed allocation.
        default: return Make<BlankScene>();
    }
}
