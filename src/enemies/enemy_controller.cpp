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

void EnemyGrab::reflect(engine::TypeBuilder<EnemyGrab>& t) { t.field("Player", &EnemyGrab::Player); }

void EnemyGrab::update() {
    if (!Player) return;  // the fighter fell out of the arena with this enemy in hand
    transform().setPosition(Player->transform().position());
    transform().setRotation(Player->transform().rotation());
}

}  // namespace enemies
