/*
 * Chooses each frame between walking and turning on the spot, by the animator's forward value:
 * above kWalking the controller's walk() gets the stride timer, otherwise the guide turns towards
 * `face`. A missing or disabled controller stops both, which is how a knocked-down enemy stops
 * striding.
 */
#include "enemies/enemy_gait.h"

#include <cmath>

#include "bodies/tuning.h"
#include "enemies/enemy_controller.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "bodies/player_fix_coords.h"

namespace enemies {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
namespace T = bodies::tuning;

void EnemyGait::reflect(engine::TypeBuilder<EnemyGait>& t) {
    t.field("controller", &EnemyGait::controller);
    t.field("walkCounter", &EnemyGait::walkCounter);
    t.field("face", &EnemyGait::face);
    t.field("faceRange", &EnemyGait::faceRange);
    t.field("turnSpeed", &EnemyGait::turnSpeed);
}

void EnemyGait::update() {
    auto* c = controller.get();
    if (!c || !c->isActiveAndEnabled()) return;
    auto* anim = gameObject().getComponent<engine::Animator>();
    if (!anim) return;
    if (anim->forward() <= T::kWalking) {
        turnToFace();
        return;
    }
    c->walk(walkCounter);
}

void EnemyGait::turnToFace() {
    GameObject* target = face.get();
    // EnemyFall::Throw() switches off the pin but leaves the EnemyController on, so the check in
    // update() does not catch a thrown enemy; this one does.
    auto* pin = controller->Hips ? controller->Hips->getComponent<bodies::PlayerFixCoords>() : nullptr;
    if (!target || !pin || !pin->enabled()) return;  // a fallen enemy lies where it fell
    engine::Transform& t = transform();
    Vec3 to = target->transform().position() - t.position();
    to.y = 0;
    if (to.lengthSq() > faceRange * faceRange || to.lengthSq() < 1e-4f) return;
    // Yaw is measured from +z towards +x, hence x first: a target straight along +x gives 90
    // degrees.
    float want = engine::pmath::atan2(to.x, to.z) * engine::kRad2Deg;
    t.setRotation(Quat::euler(0, engine::moveTowardsAngle(t.eulerAngles().y, want, turnSpeed * time().deltaTime), 0));
}

}  // namespace enemies
