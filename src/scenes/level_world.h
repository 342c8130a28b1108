// The 3D world of one level, built from its level data: the arena, the fighter, its enemies
// wired into the fighter's six enemy slots, panes, props, zones, the damage-number manager,
// a light and the follow camera.
#pragma once
#include <vector>

#include "enemies/enemies.h"
#include "engine/core/engine.h"
#include "fighter/fighter.h"
#include "scenes/level_data.h"
#include "scenes/templates/enemy.h"
#include "scenes/templates/fighter.h"

namespace scenes {

/// The level's UI objects the fight refers to. Any may be null: a bare stand-in is made (the
/// canvas "Canvas" with its Menu, an HP bar, hidden panels), so the world always plays.
struct LevelUi {
    engine::GameObject* canvas = nullptr;  ///< "Canvas", carries match::Menu
    engine::GameObject* hpBar = nullptr;   ///< carries a Scrollbar
    engine::GameObject* losePan = nullptr;
    engine::GameObject* winPan = nullptr;
    engine::GameObject* controls = nullptr;
    engine::GameObject* tutor = nullptr;
};

/// What buildLevelWorld made.
struct LevelWorld {
    engine::GameObject* fighterRoot = nullptr;
    fighter::PlayerController* controller = nullptr;
    fighter::PlayerFall* fall = nullptr;
    engine::GameObject* guide = nullptr;
    engine::GameObject* camera = nullptr;
    engine::GameObject* canvas = nullptr;
    Fighter fighter;
    std::vector<Enemy> enemyRigs;            ///< in level order; the first six fill the slots
    std::vector<enemies::EnemyFall*> enemies;
    enemies::CrowdTurns* crowd = nullptr;
    std::vector<engine::GameObject*> panes, props, zones, arena;
    LevelUi ui;                              ///< as wired, stand-ins included
};

/// Builds the whole level into the active scene.
LevelWorld buildLevelWorld(engine::Engine& e, const LevelData& level, const LevelUi& ui);

}  // namespace scenes
