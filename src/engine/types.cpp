// One list of the engine folders' type registrations.
#include "engine/types.h"

#include "engine/core/component.h"
#include "engine/physics/physics.h"
#include "engine/nav/navigation.h"
#include "engine/anim/animator.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "engine/audio/audio.h"

namespace engine {

void registerEngineTypes() {
    registerCoreTypes();
    registerPhysicsTypes();
    registerNavTypes();
    registerAnimTypes();
    registerRenderTypes();
    registerUiTypes();
    registerAudioTypes();
}

}  // namespace engine
