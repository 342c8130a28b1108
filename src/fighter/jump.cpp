/*
 * Space gives an upward impulse to the body in PlayerFix while the sensor flag is set, and the
 * trigger callbacks keep that flag. A second, independent component pushes its own body upwards
 * each frame.
 */
#include "fighter/jump.h"

#include "bodies/tuning.h"
#include "engine/physics/physics.h"

namespace fighter {

namespace T = bodies::tuning;

void Jump::reflect(engine::TypeBuilder<Jump>& t) {
    t.field("jumpInd", &Jump::jumpInd);
    t.field("PlayerFix", &Jump::PlayerFix);
    t.op("jump", &Jump::jump);
}

void Jump::update() {
    if (input().getKeyDown(engine::Key::Space)) jump();
}

void Jump::jump() {
    log().info("玩家跳跃");
    if (!jumpInd || !PlayerFix) return;
    PlayerFix->requireComponent<engine::Rigidbody>().addForce(engine::Vec3{0, T::kJumpImpulse, 0} * T::kJumpScale, engine::ForceMode::Impulse);
}

// Set again on every stay report, so when one of two overlapping colliders leaves, the exit's
// false lasts only until the other is next reported.
void Jump::onTriggerStay(engine::Collider&) { jumpInd = true; }
void Jump::onTriggerExit(engine::Collider&) { jumpInd = false; }

void ForcePlayer::reflect(engine::TypeBuilder<ForcePlayer>& t) { t.field("forcePower", &ForcePlayer::forcePower); }

void ForcePlayer::update() {
    // Once per rendered frame, as the game has always done: the push grows with the frame rate.
    gameObject().requireComponent<engine::Rigidbody>().addForce(engine::Vec3{0, 90, 0} * forcePower, engine::ForceMode::Force);
}

}  // namespace fighter
