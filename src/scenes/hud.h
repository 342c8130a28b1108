// The UI of the title scene and of a level: the controller "Canvas" with its panels and
// buttons, bound by name to the controller's and the fighter's operations.
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace match {
class Menu;
}

namespace scenes {

/// What a level's UI holds, for the world and the controller to be wired to.
struct LevelHud {
    engine::GameObject* canvas = nullptr;  ///< "Canvas", carries Menu
    match::Menu* menu = nullptr;
    engine::GameObject* hpBar = nullptr;
    engine::GameObject* controls = nullptr;
    engine::GameObject* winPan = nullptr;
    engine::GameObject* losePan = nullptr;
    engine::GameObject* pausePan = nullptr;
    engine::GameObject* loading = nullptr;
    engine::GameObject* tutor = nullptr;
    engine::GameObject* musicOffImg = nullptr;
    engine::GameObject* musicSource = nullptr;
    engine::GameObject* punch = nullptr;
    engine::GameObject* grab = nullptr;
    engine::GameObject* jump = nullptr;
    engine::GameObject* powerUp = nullptr;
};

/// The title scene's UI and controller; its score target is never reached.
match::Menu& buildTitleUi(engine::Engine& e);
/// A level's UI and controller, for `targetScore` knock-outs; `tip` goes on the tutorial panel.
LevelHud buildLevelHud(engine::Engine& e, int targetScore, const std::string& tip, const std::string& goal = {});
/// The music source every scene with a controller plays.
engine::GameObject& musicSource(engine::Engine& e);

}  // namespace scenes
