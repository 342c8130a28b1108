/*
 * Poses an enemy from other objects' transforms and swings its legs with impulses. The head and
 * the held model copy their guides in update, while the leg swings run as timed routines that one
 * call starts, the left leg's return chained to its forward kick.
 */
#include "enemies/enemy_controller.h"

#include "engine/physics/physics.h"

namespace enemies {

void EnemyController::reflect(engine::TypeBuilder<EnemyController>& t) {
    t.field("Head", &EnemyController::Head);
    t.field("FixCoords", &EnemyController::FixCoords);
    t.field("walkCounter", &EnemyController::walkCounter);
    t.field("rightLeg", &EnemyController::rightLeg);
    t.field("leftLeg", &EnemyController::leftLeg);
    t.field("Hips", &EnemyController::Hips);
    t.op("Stride", &EnemyController::Stride);
}

void EnemyController::update() {
    if (!Head || !FixCoords) return;  // the body or its guide left the arena
    Head->transform().setRotation(FixCoords->transform().rotation());
}

// Direction is 1 for forward and -1 for back, along this object's own forward axis and not the
// leg's.
void EnemyController::kick(engine::Ref<engine::GameObject>& leg, float direction) {
    leg->requireComponent<engine::Rigidbody>().addForce(transform().forward() * (8.0f * direction), engine::ForceMode::Impulse);
}

engine::Routine EnemyController::leftLegDelay() {
    co_await engine::waitSeconds(0.3f);
    kick(leftLeg, 1);
    startRoutine(leftLegBack());
}

engine::Routine EnemyController::rightLegBack() {
    co_await engine::waitSeconds(0.3f);
    kick(rightLeg, -1);
}

engine::Routine EnemyController::leftLegBack() {
    co_await engine::waitSeconds(0.3f);
    kick(leftLeg, -1);
}

// Both routines wait side by side: at 0.3 s the left leg goes forward and the right leg back, and
// at 0.6 s the left leg goes back. EnemyGait gives the right leg its forward kick just before
// calling this.
void EnemyController::Stride() {
    startRoutine(leftLegDelay());
    startRoutine(rightLegBack());
}

void EnemyGrab::reflect(engine::TypeBuilder<EnemyGrab>& t) { t.field("Player", &EnemyGrab::Player); }

void EnemyGrab::update() {
    if (!Player) return;  // the fighter fell out of the arena with this enemy in hand
    transform().setPosition(Player->transform().position());
    transform().setRotation(Player->transform().rotation());
}

}  // namespace enemies
