#include "scenes/level.h"

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "match/menu.h"
#include "scenes/hud.h"
#include "scenes/level_data.h"
#include "scenes/hit_feedback.h"
#include "scenes/level_world.h"

namespace scenes {

bool buildLevel(engine::Engine& e, const std::filesystem::path& file) {
    auto loaded = loadLevel(file);
    if (!loaded.level) {
        e.log().error(loaded.error);
        return false;
    }
    const LevelData& L = *loaded.level;
    LevelHud hud = buildLevelHud(e, L.targetScore, L.tip);
    LevelUi ui;
    ui.canvas = hud.canvas;
    ui.hpBar = hud.hpBar;
    ui.losePan = hud.losePan;
    ui.winPan = hud.winPan;
    ui.controls = hud.controls;
    ui.tutor = hud.tutor;
    LevelWorld world = buildLevelWorld(e, L, ui);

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
