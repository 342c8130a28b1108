// The level seen from above, for designers: `--screenshot FILE --view top`, and the Tab key
// in the window's designer mode (`--watch`).
#pragma once
#include <string>

#include "engine/ui/sprite.h"

#include "engine/core/engine.h"
#include "scenes/level_data.h"

namespace app {

/// Draws the level `L` (built in `e`, its navigation mesh standing) from above as a PNG: the
/// arena pieces in their colours, the navigation mesh (green), the fall zone (dark red where no piece covers it, its edge red), the
/// finish (gold) and tutorial trigger (blue), each enemy's reach (a circle), and the spawns:
/// the fighter blue, enemies red (heavy dark and larger, jabber orange and smaller), each with
/// a tick the way it faces. "" or one line saying what failed.
std::string drawTopView(engine::Engine& e, const scenes::LevelData& L, const std::string& path);
/// The same picture, `size` pixels square, for an image on screen.
engine::SpritePtr topViewPicture(engine::Engine& e, const scenes::LevelData& L, int size);

}  // namespace app
