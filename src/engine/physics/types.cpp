// The component types of this folder, registered by name at start-up.
#include "physics.h"
#include "mover.h"
#include "engine/core/reflect.h"

namespace engine {

void registerPhysicsTypes() {
    registerType<Rigidbody>();
    registerType<Collider>();
    registerType<BoxCollider>();
    registerType<SphereCollider>();
    registerType<CapsuleCollider>();
    registerType<MeshCollider>();
    registerType<ConstantForce>();
    registerType<CharacterJoint>();
    registerType<CharacterMover>();
}

}  // namespace engine
