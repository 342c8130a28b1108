#include "scenes/level.h"

#include "engine/core/engine.h"
#include "scenes/hud.h"
#include "scenes/level_data.h"

namespace scenes {

bool buildLevel(engine::Engine& e, const std::filesystem::path& file) {
    auto loaded = loadLevel(file);
    if (!loaded.level) {
        e.log().error(loaded.error);
        return false;
    }
    const LevelData& L = *loaded.level;
    buildLevelHud(e, L.targetScore, L.tip);
    return true;
}

}  // namespace scenes
