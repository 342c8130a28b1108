// The component types of this folder, registered by name at start-up.
#include "render.h"
#include "engine/core/reflect.h"

namespace engine {

void registerRenderTypes() {
    registerType<Camera>();
    registerType<Light>();
    registerType<MeshRenderer>();
    registerType<TextMesh>();
    registerType<ParticleBurst>();
    registerType<FollowCamera>();
}

}  // namespace engine
