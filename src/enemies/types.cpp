// The component types of this folder, registered by name at start-up.
#include "enemies/enemies.h"

namespace enemies {

void registerTypes() {
    engine::registerType<EnemyController>();
    engine::registerType<EnemyGrab>();
    engine::registerType<EnemyFall>();
    engine::registerType<Pathfinder1>();
    engine::registerType<PathFinder>();
    engine::registerType<PickedItem>();
    engine::registerType<EnemyGait>();
    engine::registerType<HeldCarrier>();
    engine::registerType<HeavyBlow>();
    engine::registerType<CrowdTurns>();
}

void resetStatics() {
    EnemyFall::PlayerDamage = 1;
    EnemyFall::hitByPlayer.clear();
}

}  // namespace enemies
