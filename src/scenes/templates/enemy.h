// An enemy: the same body as the fighter with its hit volume (EnemyFall), a guide walked by a
// navigation agent towards its Waypoint, an attack-range trigger (Pathfinder1) under
// colforStop, fists tagged "EnemyFists", and a held model (EnemyGrab) shown while the fighter
// carries it.
#pragma once
#include "enemies/enemies.h"
#include "engine/core/engine.h"
#include "engine/nav/navigation.h"
#include "scenes/level_data.h"
#include "scenes/templates/body.h"

namespace scenes {

/// The fighter's objects an enemy refers to.
struct EnemyLinks {
    engine::GameObject* player = nullptr;     ///< the fighter's "Player"
    engine::GameObject* thrower = nullptr;    ///< its throw point
    engine::GameObject* waypoints = nullptr;  ///< neutral container of target points
    engine::GameObject* canvas = nullptr;     ///< "Canvas" with the level's Menu: an enemy's fall-out scores there
    engine::TemplatePtr hitEffect;
};

/// What buildEnemy made.
struct Enemy {
    engine::GameObject* root = nullptr;
    engine::GameObject* guide = nullptr;     ///< "FixCoords"
    engine::GameObject* freeForm = nullptr;  ///< "Enemy"
    engine::GameObject* grabbed = nullptr;   ///< "Grabbed", the held model
    engine::GameObject* hitObject = nullptr; ///< carries EnemyFall and the hit volume
    engine::GameObject* col = nullptr;
    engine::GameObject* colforStop = nullptr;
    engine::GameObject* attackRange = nullptr;
    engine::GameObject *rightFist = nullptr, *leftFist = nullptr;
    engine::GameObject* waypoint = nullptr;
    Body body;
    enemies::EnemyFall* fall = nullptr;
    enemies::Pathfinder1* pursuit = nullptr;
    enemies::EnemyController* controller = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::Color color;  ///< its kind's, as its body is drawn
    engine::GameObject& hips() const { return body.part(bodies::tuning::kHips); }
    engine::GameObject& head() const { return body.part(bodies::tuning::kHead); }
};

/// Builds enemy number `index` (from 1) standing at its spawn, following the fighter.
Enemy buildEnemy(engine::Engine& e, const EnemySpec& spec, int index, const EnemyLinks& links);

}  // namespace scenes
