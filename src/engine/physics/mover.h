// A character mover: walks where the steering axis points, under gravity, sliding along walls,
// and tells its owner the speed it made.
#pragma once
#include <functional>

#include "engine/core/engine.h"

namespace engine {

class Rigidbody;

/// Walks its object on the arena's solid colliders, driven by the input steering axis.
///
/// Each physics step it reads `input().steering()` (x right, y forward; relative to
/// `reference`'s heading when set), moves its capsule with swept collide-and-slide against
/// static colliders and kinematic bodies (triggers and dynamic bodies, such as a ragdoll hung from it,
/// are passed through), falls under gravity where there is no floor, turns to face
/// its direction of travel and hands the achieved speed (0…1 of `speed`) to `onSpeed`. A
/// position set by code is taken as is at the next step.
class CharacterMover : public Component {
public:
    static constexpr std::string_view typeName = "CharacterMover";
    static void reflect(TypeBuilder<CharacterMover>& t);

    float speed = 3.0f;         ///< full walking speed, m/s
    float turnSpeed = 720.0f;   ///< degrees per second
    float acceleration = 0;     ///< m/s² towards the steered velocity (and back to rest); 0: at once
    float radius = 0.25f;       ///< capsule radius
    float height = 1.0f;        ///< capsule height, caps included
    Vec3 center;                ///< capsule centre in the object's space (unrotated)
    float slopeLimit = 45.0f;   ///< steepest walkable floor, degrees
    float gravityScale = 1.0f;
    Ref<GameObject> reference;  ///< optional: steering is relative to its heading (a camera)
    /// Optional: a light body riding on the mover (no collider, no gravity). Upward speed given
    /// to it, by an impulse, becomes the mover's own: a jump. The mover keeps it at rest.
    Ref<Rigidbody> jumpBody;

    /// Called at the end of every step with the speed made, 0…1 of `speed`, and with 0 as the
    /// mover is disabled: what the game shows of the walk (an animation's parameter).
    std::function<void(CharacterMover&, float)> onSpeed;

    bool isGrounded() const { return grounded; }
    Vec3 velocity() const { return lastVelocity; }

    void fixedUpdate() override;
    void onDisable() override;

private:
    float fall = 0;
    bool grounded = false;
    Vec3 lastVelocity;
    Vec3 planar;  // horizontal velocity, when it accelerates
    void madeSpeed(float v);
};

}  // namespace engine
