// One list of the engine folders' type registrations; folders left out of a build are skipped.
#include "engine/types.h"

#include "engine/core/component.h"
#ifdef RAGBRAWL_HAS_PHYSICS
#include "engine/physics/physics.h"
#endif
#ifdef RAGBRAWL_HAS_NAV
#include "engine/nav/navigation.h"
#endif
#ifdef RAGBRAWL_HAS_ANIM
#include "engine/anim/animator.h"
#endif
#ifdef RAGBRAWL_HAS_RENDER
#include "engine/render/render.h"
#endif
#ifdef RAGBRAWL_HAS_UI
#include "engine/ui/ui.h"
#endif
#ifdef RAGBRAWL_HAS_AUDIO
#include "engine/audio/audio.h"
#endif

namespace engine {

void registerEngineTypes() {
    registerCoreTypes();
#ifdef RAGBRAWL_HAS_PHYSICS
    registerPhysicsTypes();
#endif
#ifdef RAGBRAWL_HAS_NAV
    registerNavTypes();
#endif
#ifdef RAGBRAWL_HAS_ANIM
    registerAnimTypes();
#endif
#ifdef RAGBRAWL_HAS_RENDER
    registerRenderTypes();
#endif
#ifdef RAGBRAWL_HAS_UI
    registerUiTypes();
#endif
#ifdef RAGBRAWL_HAS_AUDIO
    registerAudioTypes();
#endif
}

}  // namespace engine
