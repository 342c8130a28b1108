// The title scene's backdrop: a small lit arena where ragdolls tumble and a camera circles,
// behind the title's UI. What moves them is title::TitleShow.
#pragma once

#include "engine/core/engine.h"

namespace scenes {

/// Builds the backdrop (arena, light, camera, ragdolls) into the scene being built.
void buildTitleArena(engine::Engine& e);

}  // namespace scenes
