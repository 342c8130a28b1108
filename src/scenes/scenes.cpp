#include "scenes.h"

#include <string>

#include "engine/core/engine.h"

namespace scenes {

void registerAll(engine::Engine& e) {
    // Until their content lands the scenes are empty, but they load, report and carry names.
    e.scenes().add(kStartup, "Start", nullptr);
    e.scenes().add(kMenu, "Menu", nullptr);
    for (int i = 0; i < kLevelCount; ++i) e.scenes().add(kFirstLevel + i, "Level" + std::to_string(i + 1), nullptr);
}

}  // namespace scenes
