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
    engine::GameObject& hips() const { return body.part(bodies::tuning::kHips); }
    engine::GameObject& head() const { return body.part(bodies::tuning::kHead); }
};

/// On a heavy enemy's fists: its blow carries its weight. A fist that lands on the fighter
/// throws the fighter back the way the heavy faces, on top of the knock-down every blow
/// brings (the fighter's BlowTaker applies it).
class HeavyBlow : public engine::Component {
public:
    static constexpr std::string_view typeName = "HeavyBlow";
    static void reflect(engine::TypeBuilder<HeavyBlow>& t);

    engine::Ref<engine::GameObject> facing;  ///< the heavy's guide
    float push = 25.0f;                      ///< N·s on the fighter's hips, along the facing
    float lift = 10.0f;                      ///< N·s up
    /// Game time of the last blow that landed (-1: none yet); the hit feedback hears it.
    double landedAt = -1;
};

/// On the fighter's hit volume, beside PlayerFall: a heavy's fist that lands pushes the hips
/// on the next physics step, once the blow's knock-down has let them go.
class BlowTaker : public engine::Component {
public:
    static constexpr std::string_view typeName = "BlowTaker";
    static void reflect(engine::TypeBuilder<BlowTaker>& t);

    engine::Ref<engine::Rigidbody> hips;
    void onTriggerEnter(engine::Collider& other) override;
    void fixedUpdate() override;

private:
    engine::Vec3 pending;
};

/// Builds enemy number `index` (from 1) standing at its spawn, following the fighter.
Enemy buildEnemy(engine::Engine& e, const EnemySpec& spec, int index, const EnemyLinks& links);

}  // namespace scenes
