// The back button's screens in the shipped scenes: it answers the topmost screen that is up,
// as a tap on that screen's own close, cancel or continue button would; in a level with nothing
// open it pauses, on the title and the home screen it asks before quitting. The panel it
// answers is the one on top of the UI's modal stack (engine::Modal); backLayers() says what
// back does on each, and uikit::BackKey walks it.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "uikit/back_key.h"

namespace scenes {

/// Every screen back answers: the panels (each while it is on top), then the cards and screens
/// under every panel, in the order they answer.
const std::vector<uikit::BackLayer>& backLayers();

/// The question back asks on the title and the home screen.
inline constexpr const char* kQuitQuestion = "确定退出游戏吗？";

/// The back key's object, unless one is there already.
void addBackKey(engine::Engine& e);

}  // namespace scenes
