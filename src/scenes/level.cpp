#include "scenes/level.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/engine.h"
#include "engine/nav/navigation.h"
#include "engine/ui/ui.h"
#include "match/menu.h"
#include "scenes/hud.h"
#include "scenes/level_data.h"
#include "scenes/hit_feedback.h"
#include "scenes/level_world.h"

namespace scenes {

std::optional<std::string> offMeshEnemy(engine::Engine& e, const LevelData& level) {
    if (level.enemies.empty()) return std::nullopt;
    auto& nav = e.service<engine::Navigation>();
    if (!nav.build()) return std::nullopt;  // the mesh itself has said what is wrong
    auto at = [](engine::Vec3 p) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%g, %g, %g)", p.x, p.y, p.z);
        return std::string(buf);
    };
    for (std::size_t i = 0; i < level.enemies.size(); ++i) {
        engine::Vec3 spawn = level.enemies[i].spawn;
        auto on = nav.nearestPoint(spawn, 0.6f);
        // The mesh keeps an agent's radius off walls and edges: a spawn that close still counts.
        if (!on || std::abs(on->y - spawn.y) > 0.3f || std::hypot(on->x - spawn.x, on->z - spawn.z) > 0.5f)
            return "enemies[" + std::to_string(i) + "]: spawn " + at(spawn) + " is not on the navigation mesh";
    }
    return std::nullopt;
}

bool buildLevel(engine::Engine& e, const std::filesystem::path& file) {
    auto loaded = loadLevel(file);
    if (!loaded.level) {
        e.log().error(loaded.error);
        return false;
    }
    const LevelData& L = *loaded.level;
    // A level with a finish zone is won there: its goal line says so.
    bool finish = std::any_of(L.zones.begin(), L.zones.end(), [](const ZoneSpec& z) { return z.kind == "finish"; });
    LevelHud hud = buildLevelHud(e, L.targetScore, L.tip, finish ? "目标：冲到终点的光圈" : "");
    LevelUi ui;
    ui.canvas = hud.canvas;
    ui.hpBar = hud.hpBar;
    ui.losePan = hud.losePan;
    ui.winPan = hud.winPan;
    ui.controls = hud.controls;
    ui.tutor = hud.tutor;
    LevelWorld world = buildLevelWorld(e, L, ui);
    // Once the scene stands (its colliders are in the world), its mesh is built and every
    // enemy checked against it. One off the mesh is a level-file error, like a broken file:
    // one line naming the file and the enemy, and no level to play.
    auto sub = std::make_shared<int>(0);
    *sub = e.scenes().sceneLoaded.subscribe([&e, sub, level = L, name = file.string()](const engine::SceneInfo&) {
        e.scenes().sceneLoaded.unsubscribe(*sub);
        if (auto bad = offMeshEnemy(e, level)) {
            e.log().error(name + ": " + *bad);
            for (auto* go : e.allObjects())
                if (!go->transform().parent() && !go->keptAcrossLoads()) e.destroy(*go);
        }
    });

    match::Menu& m = *hud.menu;
    m.hx = &world.fall->gameObject();
    m.act = world.fall;
    m.Camera = world.camera;
    m.Player = world.fighterRoot;

    // The on-screen action buttons do what the keys do.
    auto bind = [](engine::GameObject* b, auto& target, auto op) { b->requireComponent<engine::Button>().onClick.addPersistent(target, op); };
    using fighter::PlayerController;
    bind(hud.punch, *world.controller, &PlayerController::Hit);
    bind(hud.grab, *world.controller, &PlayerController::Pick);
    bind(hud.grab, *world.controller, &PlayerController::throwEnemy);
    if (world.fighter.jump) bind(hud.jump, *world.fighter.jump, &fighter::Jump::jump);

    if (world.camera) {
        auto& fb = e.createObject("HitFeedback").addComponent<HitFeedback>();
        fb.camera = world.camera;
    }
    return true;
}

}  // namespace scenes
